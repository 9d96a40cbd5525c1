#pragma once

#include <QString>

namespace settings {

// Reads the preferences file into the settings, creating it with its defaults when it is missing. Runs once,
// in the main window's first open. The API key comes from the keyring a moment later.
void CreatePreferencesFile();

// The model menu name the file holds under "aiModel". While a custom model is in force the model menu shows
// this one, so a save writes back what the user chose rather than the default.
QString storedModelName();

// The settings subsystem's own state back to its start (tests).
void resetForTests();

} // namespace settings
