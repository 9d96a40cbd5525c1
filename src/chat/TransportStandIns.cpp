// The transport in its least form until the request classes come.
#include "app/CallLog.h"
#include "chat/ChatGlobals.h"

namespace Globals {

void POSTStandard() { CallLog::record(QStringLiteral("POSTStandard")); }

void HttpsCheck(std::function<void()> whenOver)
{
    CallLog::record(QStringLiteral("HttpsCheck"));
    whenOver();
}

} // namespace Globals
