#pragma once

#include <QString>

class LineReader;

// Procedures of the settings subsystem.
namespace Globals {

// "OVX Data" in the preferences folder and "Temp Data" inside it; false (after a message) when they
// can't be created.
bool CreateAppDataDirectories();
// The 81-line "config" in the data folder, only when it is missing; false (after a message) when it
// can't be written.
bool CreateConfigFile();
// Line n (from 1) of the stream, reading at most 49 lines; "" when the stream ends first.
QString ReadFileByLine(LineReader& stream, int n);
// Replaces line n of the file through a copy in "Temp Data", padding a short file with "_p:".
void WriteToFileByLine(const QString& file, const QString& folder, const QString& text, int n);

// Fills Globals.CachedFontNames once per run.
void CacheFontNames();
// Copies the settings into the settings window before it is shown.
void InitialisePrefsWin();
// Copies the settings window back into the settings and rewrites the preferences file.
void UpdatePreferences();
// Shows or hides the settings window's temperature label and field.
void ToggleHiddenFieldVisibility(bool visible);

} // namespace Globals
