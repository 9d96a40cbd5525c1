// Compiled as core code by the build check: it must fail, because a core may not include a window.
#include "app/MainWin.h"

int coreIncludesWindow() { return 0; }
