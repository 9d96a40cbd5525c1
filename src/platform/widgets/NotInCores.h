#pragma once

// Logic that needs no widget lives in the core libraries, compiled with ORVANE_CORE: it must not reach for a
// window, so it stays testable on its own. Every header of the platform's widgets includes this first, so a
// core that includes one fails to compile, whether or not the header itself names a widget.
#ifdef ORVANE_CORE
#error "a core library can't include a window header: return what to show and let the window code show it"
#endif
