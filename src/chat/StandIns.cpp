// Chat-engine procedures the windows call, in their least form until the real ones come.
#include "app/CallLog.h"
#include "chat/ChatGlobals.h"

namespace Globals {

void ApplyConversationFieldCharset(const QString& charset)
{
    CallLog::record(QStringLiteral("ApplyConversationFieldCharset %1").arg(charset));
}

} // namespace Globals
