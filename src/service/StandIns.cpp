// Service notices: the least the rest of the program needs until the request classes come.
#include "app/CallLog.h"
#include "service/ServiceGlobals.h"

namespace Globals {

void GetUpdateData() { CallLog::record(QStringLiteral("GetUpdateData")); }

} // namespace Globals
