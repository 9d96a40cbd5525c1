#include "FakeServer.h"
#include "TestCertificates.h"
#include "TransportFixture.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "chat/HttpsProbe.h"
#include "platform/widgets/Controls.h"
#include "platform/HttpRequestSocket.h"
#include "platform/ModeTimer.h"
#include "service/core/TestRequests.h"
#include "service/DebugTools.h"
#include "platform/ServicePaths.h"

#include <QLabel>

#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QByteArray PROBE_PATH = ServicePaths::HttpsProbe;

class HttpsProbeTest : public TransportTest {
protected:
    // Runs one probe to its end.
    void probe()
    {
        bool over = false;
        Globals::HttpsCheck([&over] { over = true; });
        ASSERT_TRUE(waitUntil([&over] { return over; }));
    }
    void SetUp() override
    {
        TransportTest::SetUp();
        // The tests run each probe themselves: a timer that is on must not start one of its own.
        MainWin::instance().HTTPSTimer->setPeriod(600000);
    }

    ScopedTrustedTestCa m_trust;
};

} // namespace

// Which address is probed, by the lengths of the chat address and the user's probe address; the user's is
// fetched over TLS even when typed as http.
TEST_F(HttpsProbeTest, AddressTable)
{
    FakeServer fake(FakeServer::Mode::Tls);
    useMakerServer(fake);
    struct Case {
        const char* name;
        QString proxy;
        QString endpoint;
        QByteArray path; // empty: no probe
    };
    const Case cases[] = {
        {"no chat address", {}, fake.url(u"/mine/"_s), PROBE_PATH},
        {"one character", u"x"_s, fake.url(u"/mine/"_s), PROBE_PATH},
        {"own chat address, no probe address", u"http://my.server/v1"_s, {}, {}},
        {"own chat address, one-character probe address", u"http://my.server/v1"_s, u"y"_s, PROBE_PATH},
        {"own chat address and probe address", u"ab"_s, fake.url(u"/mine/"_s), "/mine/"},
        {"probe address typed as http", u"ab"_s, fake.url(u"/mine/"_s, false), "/mine/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.clearRequests();
        if (!c.path.isEmpty())
            fake.enqueue(c.path, {.body = "true"});
        Globals::CurrentProxyServer = c.proxy;
        Globals::UserHTTPSEndpoint = c.endpoint;
        Globals::HttpsEnabled = c.path.isEmpty();
        probe();
        if (c.path.isEmpty()) {
            EXPECT_TRUE(fake.requests().isEmpty());
            EXPECT_FALSE(Globals::HttpsEnabled);
            continue;
        }
        ASSERT_EQ(fake.requests().size(), 1);
        EXPECT_EQ(fake.requests()[0].path, c.path);
        EXPECT_TRUE(fake.requests()[0].encrypted);
        EXPECT_TRUE(Globals::HttpsEnabled);
    }
}

// The no-probe case fails the endpoint test's https stage and leaves the probe timer alone.
TEST_F(HttpsProbeTest, NoProbeDuringTheEndpointTest)
{
    Globals::CurrentProxyServer = u"http://my.server/v1"_s;
    Globals::TestingInProgress = true;
    DebugTools& tools = DebugTools::instance();
    // While another stage waits the verdict is not the test's.
    testrequests::stageStarted(u"date"_s);
    probe();
    EXPECT_EQ(tools.ResponseHTTPS, QString());
    testrequests::stageStarted(u"https"_s);
    Globals::HttpsEnabled = true;
    MainWin::instance().HTTPSTimer->setMode(ModeTimer::Repeating);
    probe();
    testrequests::testEnded();
    EXPECT_FALSE(Globals::HttpsEnabled);
    EXPECT_EQ(tools.ResponseHTTPS, u"FAIL"_s);
    EXPECT_EQ(MainWin::instance().HTTPSTimer->mode(), ModeTimer::Repeating);
    EXPECT_EQ(Globals::HTTPSCheckRetries, 0);
}

// Only "true" in any case, untrimmed, with status 200 from a whole page turns TLS on.
TEST_F(HttpsProbeTest, Answers)
{
    FakeServer fake(FakeServer::Mode::Tls);
    useMakerServer(fake);
    struct Case {
        const char* name;
        localservice::ScriptedReply reply;
        bool works;
    };
    const Case cases[] = {
        {"true", {.body = "true"}, true},
        {"capitals", {.body = "TRUE"}, true},
        {"mixed case", {.body = "True"}, true},
        {"line end after", {.body = "true\n"}, false},
        {"blank before", {.body = " true"}, false},
        {"empty", {.body = ""}, false},
        {"false", {.body = "false"}, false},
        {"error status", {.status = 500, .body = "true"}, false},
        {"cut off by the time-out", {.body = "true", .sendOnly = 2}, false},
        {"closed without a reply", {.closeWithoutReply = true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.enqueue(PROBE_PATH, c.reply);
        Globals::HttpsEnabled = !c.works;
        // Only the stalled answer meets a short time-out, and it fails whenever that strikes; every other
        // answer has the probe's own generous wait, however busy the machine is.
        std::optional<chat::ScopedProbeTimeout> shortWait;
        if (c.reply.sendOnly >= 0)
            shortWait.emplace(300ms);
        probe();
        EXPECT_EQ(Globals::HttpsEnabled, c.works);
    }
}

// A certificate that does not verify is a failed probe.
TEST_F(HttpsProbeTest, UnverifiedCertificatesFail)
{
    for (const auto mode : {FakeServer::Mode::UntrustedTls, FakeServer::Mode::WrongHostTls}) {
        FakeServer fake(mode);
        useMakerServer(fake);
        Globals::HTTPSCheckRetries = 0;
        probe();
        EXPECT_FALSE(Globals::HttpsEnabled);
        EXPECT_EQ(Globals::HTTPSCheckRetries, 1);
        EXPECT_TRUE(messages.isEmpty());
    }
}

// Success shows the lock, puts the version label beside it (also after a resize), clears the status
// line, stops probing and, during start-up only, restarts the watchdog at 50 ms.
TEST_F(HttpsProbeTest, SuccessShowsTheLock)
{
    FakeServer fake(FakeServer::Mode::Tls);
    useMakerServer(fake);
    MainWin& main = MainWin::instance();
    for (const bool startupDone : {false, true}) {
        SCOPED_TRACE(startupDone ? "after start-up" : "during start-up");
        fake.enqueue(PROBE_PATH, {.body = "true"});
        Globals::InitialNetworkRequestsDone = startupDone;
        main.HTTPSTimer->setMode(ModeTimer::Repeating);
        main.RequestCheck->setMode(ModeTimer::Off);
        main.RequestCheck->setPeriod(200);
        main.Status->setText(u"Checking SSL availability..."_s);
        probe();
        EXPECT_TRUE(Globals::HttpsEnabled);
        EXPECT_FALSE(main.HttpsStatusIndicator->isHidden());
        EXPECT_EQ(main.VersionLabel->x(), 17);
        EXPECT_EQ(main.Status->text(), QString());
        EXPECT_EQ(main.HTTPSTimer->mode(), ModeTimer::Off);
        EXPECT_EQ(main.RequestCheck->mode(), startupDone ? ModeTimer::Off : ModeTimer::Repeating);
        EXPECT_EQ(main.RequestCheck->period(), startupDone ? 200 : 50);
    }
    main.resize(main.size() + QSize(40, 30));
    ASSERT_TRUE(waitUntil([&main] { return main.VersionLabel->y() > 277; }));
    EXPECT_EQ(main.VersionLabel->x(), 17);
}

// The first failure of a run leaves the timer on, the second stops it; a success in between does not
// reset the count.
TEST_F(HttpsProbeTest, FailuresStopTheTimer)
{
    FakeServer fake(FakeServer::Mode::Tls);
    useMakerServer(fake);
    ModeTimer* timer = MainWin::instance().HTTPSTimer;
    timer->setMode(ModeTimer::Repeating);

    fake.enqueue(PROBE_PATH, {.body = "no"});
    probe();
    EXPECT_EQ(Globals::HTTPSCheckRetries, 1);
    EXPECT_EQ(timer->mode(), ModeTimer::Repeating);

    fake.enqueue(PROBE_PATH, {.body = "true"});
    probe();
    EXPECT_EQ(Globals::HTTPSCheckRetries, 1);
    EXPECT_EQ(timer->mode(), ModeTimer::Off);

    timer->setMode(ModeTimer::Repeating); // a settings save turns probing on again
    fake.enqueue(PROBE_PATH, {.body = "no"});
    probe();
    EXPECT_EQ(Globals::HTTPSCheckRetries, 2);
    EXPECT_FALSE(Globals::HttpsEnabled);
    EXPECT_EQ(timer->mode(), ModeTimer::Off);
}

// The probe socket's own events: progress and page on the status line, errors by their table, and
// silence during the endpoint test.
TEST_F(HttpsProbeTest, ProbeSocketEvents)
{
    MainWin& main = MainWin::instance();
    EXPECT_TRUE(main.HTTPSSecureSocket->isSecure());
    EXPECT_FALSE(main.HTTPSSecureSocket_SendProgress(10, 20));
    EXPECT_EQ(main.Status->text(), u"Checking SSL availability..."_s);
    main.HTTPSSecureSocket_PageReceived(u"https://x"_s + QLatin1StringView(ServicePaths::HttpsProbe), 200, {}, "true");
    EXPECT_EQ(main.Status->text(), QString());

    struct Row {
        int code;
        QString box;
        QString status;
    };
    const Row rows[] = {
        {102,
         u"The secure proxy server was unreachable, it may be undergoing maintennance. Wait a minute or two and try "
         u"again."_s,
         u"HTTPS Error: Try again soon."_s},
        {103,
         u"The secure proxy server was unreachable\r\rIf you are using a custom proxy server, please check the address "
         u"has been entered correctly."_s,
         u"Error: Proxy server may be misconfigured."_s},
        {-3162, u"The secure server was unreachable\r\rPlease check your internet connection."_s,
         u"Error: Check Internet Connection."_s},
        {1006, {}, u"Secure server error: 1006"_s},
    };
    for (const bool testing : {false, true}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(r.code);
            Globals::TestingInProgress = testing;
            Globals::HttpsEnabled = true;
            messages.clear();
            main.Status->setText(u"before"_s);
            emit main.HTTPSSecureSocket->error(r.code);
            EXPECT_EQ(takeMessages(), testing || r.box.isEmpty() ? QStringList() : QStringList{r.box});
            EXPECT_EQ(main.Status->text(), testing ? u"before"_s : r.status);
            EXPECT_TRUE(Globals::HttpsEnabled);
            EXPECT_EQ(Globals::HTTPSCheckRetries, 0);
        }
    }
}
