// Whether TLS can be used: one GET over TLS that must answer "true".
#include "chat/HttpsProbe.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "chat/core/ReplyMessages.h"
#include "platform/widgets/Controls.h"
#include "platform/HttpRequestSocket.h"
#include "platform/widgets/MessageBox.h"
#include "platform/ModeTimer.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"
#include "service/ServiceGlobals.h"
#include "service/core/TestRequests.h"

#include <QLabel>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

std::chrono::milliseconds& timeout()
{
    static std::chrono::milliseconds value = 30s;
    return value;
}

// The lock is 16 pixels wide; the version label stands beside it while TLS is on.
constexpr int VERSION_LABEL_BESIDE_LOCK = 17;

void probeAnswered(const TimedGetResult& result)
{
    using namespace Globals;
    MainWin& main = MainWin::instance();
    // Exactly "true" in any case, from a whole page with status 200: an error page or half an answer is no
    // proof that TLS works.
    const bool works =
        result.isComplete() && result.status == 200 && Text::equals(QString::fromUtf8(result.body), u"true"_s);
    if (works) {
        main.HTTPSTimer->setMode(ModeTimer::Off);
        if (!InitialNetworkRequestsDone)
            main.RestartRequestCheck(50);
        HttpsEnabled = true;
        main.HttpsStatusIndicator->show();
        QRect frame = main.form().designFrame(main.VersionLabel);
        frame.moveLeft(VERSION_LABEL_BESIDE_LOCK);
        main.form().setDesignFrame(main.VersionLabel, frame);
        main.Status->setText({});
        return;
    }
    HttpsEnabled = false;
    ++HTTPSCheckRetries;
    if (HTTPSCheckRetries >= 2)
        main.HTTPSTimer->setMode(ModeTimer::Off);
}

} // namespace

namespace chat {

std::chrono::milliseconds probeTimeout() { return timeout(); }

ScopedProbeTimeout::ScopedProbeTimeout(std::chrono::milliseconds value) : m_previous(timeout()) { timeout() = value; }

ScopedProbeTimeout::~ScopedProbeTimeout() { timeout() = m_previous; }

} // namespace chat

namespace Globals {

void HttpsCheck(std::function<void()> whenOver)
{
    QString address = ServiceEndpoints::httpsProbe();
    if (UserHTTPSEndpoint.size() >= 2 && CurrentProxyServer.size() >= 2)
        address = UserHTTPSEndpoint;
    if (UserHTTPSEndpoint.isEmpty() && CurrentProxyServer.size() >= 2) {
        // The user's own chat address and no probe address of theirs: nothing to probe.
        HttpsEnabled = false;
        // Its verdict counts for the endpoint test only while the test waits for its "https" stage.
        if (Text::equals(testrequests::waitingStage(), u"https"_s))
            StoreTestResult(u"https"_s, u"FAIL"_s);
        whenOver();
        return;
    }
    MainWin& main = MainWin::instance();
    main.HTTPSSecureSocket->getWithTimeout(address, chat::probeTimeout(), &main,
                                           [whenOver = std::move(whenOver)](const TimedGetResult& result) {
                                               probeAnswered(result);
                                               whenOver();
                                           });
}

} // namespace Globals
