// Compiled as core code by the build check: it must fail, because a core doesn't see Qt Widgets at all.
#include <QPushButton>

int coreIncludesQtWidgets() { return 0; }
