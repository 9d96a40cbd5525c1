#pragma once

#include "platform/widgets/NotInCores.h"

// The application's style: the platform's own, except that the menu bar's overflow icons are loaded only when
// one is first drawn. Every menu bar asks for them as it is made, and loading an icon file makes Qt look
// through all its image plugins first; the overflow button shows only in a window too narrow for its menus.
namespace Style {
// Call once, after QApplication exists and before the first window.
void install();
} // namespace Style
