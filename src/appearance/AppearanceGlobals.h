#pragma once

#include "appearance/core/Themes.h"

#include <QString>

class OrvaneWindow;

// Procedures of the appearance subsystem.
namespace Globals {

// Applies a colour theme to the windows that exist and keeps it in force for those built later.
void RefreshTheme(const QString& themeName);
// Sets the fixed fonts on the windows that exist, the main window first, and keeps them for those built later.
void SetDefaultFonts();
// What a window takes as it is built: its fixed fonts, once they are set, then the theme in force.
void ApplyAppearance(OrvaneWindow& window, appearance::WindowId id);

} // namespace Globals
