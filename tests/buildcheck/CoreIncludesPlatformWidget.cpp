// Compiled as core code by the build check: it must fail, because a core may not include the platform's widgets,
// even a header that names no widget itself.
#include "platform/widgets/Fields.h"

int coreIncludesPlatformWidget() { return 0; }
