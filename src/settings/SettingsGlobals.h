#pragma once

#include <QString>

// Procedures of the settings subsystem that reach a window or show a box; those that don't are in
// settings/core/SettingsCoreGlobals.h.
namespace Globals {

// "OVX Data" in the preferences folder and "Temp Data" inside it; false (after a message) when they
// can't be created.
bool CreateAppDataDirectories();
// The 81-line "config" in the data folder, only when it is missing; false (after a message) when it
// can't be written.
bool CreateConfigFile();
// Replaces line n of the file through a copy in "Temp Data", padding a short file with "_p:"; a copy that
// can't be written or put in place is reported in a message.
void WriteToFileByLine(const QString& file, const QString& folder, const QString& text, int n);

// Copies the settings window's controls into the settings and rewrites the preferences file; then turns
// TLS off and restarts the HTTPS probe.
void UpdatePreferences();

// Puts defaults into empty or invalid settings and copies the settings into the settings window; does
// nothing until the one-second start-up step has run.
void SetDefaultPrefs();
// Fills the settings window from the settings before it is shown.
void InitialisePrefsWin();
// The personality, theme and model menus refilled; the font menu only when the installed fonts changed.
void PopulateMenus();
// Each menu's row of its setting, ignoring case; no row when none matches.
void SetMenuDefaults();
// The model menu's row for the settings ("" when none matches): what SetMenuDefaults chooses.
QString ModelMenuRow();
// Fills Globals.CachedFontNames once per run.
void CacheFontNames();
// Shows or hides the settings window's temperature label and field.
void ToggleHiddenFieldVisibility(bool show);

} // namespace Globals
