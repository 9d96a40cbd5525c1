#pragma once

#include <QString>
#include <QStringList>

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

// Copies the settings window's controls into the settings and rewrites the preferences file; then turns
// TLS off and restarts the HTTPS probe.
void UpdatePreferences();

// The first index from 0 up to and including `last` whose key equals `key` ignoring case; -1 when none.
int FindIndex(const QStringList& keys, const QString& key, int last);

// Puts defaults into empty or invalid settings and copies the settings into the settings window; does
// nothing until the one-second start-up step has run.
void SetDefaultPrefs();
// Fills the settings window from the settings before it is shown.
void InitialisePrefsWin();
// The personality, theme and model menus refilled; the font menu only when the installed fonts changed.
void PopulateMenus();
// Each menu's row of its setting, ignoring case; no row when none matches.
void SetMenuDefaults();
// Fills Globals.CachedFontNames once per run.
void CacheFontNames();
// Shows or hides the settings window's temperature label and field.
void ToggleHiddenFieldVisibility(bool show);

} // namespace Globals
