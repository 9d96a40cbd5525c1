#pragma once

// Procedures of the application shell.
namespace Globals {

// Creates (where needed) and redraws the six secondary windows; never shows one.
void WindowsRefresh();

} // namespace Globals
