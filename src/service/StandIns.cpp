// Stand-ins of this folder until their real code lands.
#include "service/AboutWindow.h"

#include "state/StandInHook.h"

using namespace Qt::Literals::StringLiterals;

// The remote token fetch: reports its call and ends at once.
void AboutWindow::RemoteTokenRequestThread_Run(CoopThread::Done done)
{
    StandInHook::called(u"RemoteTokenRequestThread"_s);
    done();
}
