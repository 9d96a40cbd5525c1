#pragma once

#include <QString>

// Procedures of the appearance subsystem.
namespace Globals {

// Applies a colour theme to the program's windows, creating any that doesn't exist yet.
void RefreshTheme(const QString& themeName);
// Sets the fixed fonts; names the main window first, then the other windows it touches.
void SetDefaultFonts();

} // namespace Globals
