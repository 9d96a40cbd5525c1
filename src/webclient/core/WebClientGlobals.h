#pragma once

// Procedures of the plain-HTTP client. None are called from elsewhere yet: the rest of the program reaches
// the client through the main window's `HTTPSock` control.
namespace Globals {} // namespace Globals
