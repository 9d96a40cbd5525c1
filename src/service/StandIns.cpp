// Service notices: the least the rest of the program needs until the real ones come.
#include "app/CallLog.h"
#include "app/MainWin.h"
#include "service/ServiceGlobals.h"

#include <QPushButton>

namespace Globals {

void GetUpdateData() { CallLog::record(QStringLiteral("GetUpdateData")); }

void ParseUpdateInfo(const QString&)
{
    CallLog::record(QStringLiteral("ParseUpdateInfo"));
    MainWin::instance().SendButton->setEnabled(true);
}

} // namespace Globals
