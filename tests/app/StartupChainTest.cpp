#include "FakeServer.h"
#include "QuietMainWin.h"
#include "OrvaneTest.h"
#include "TestCertificates.h"

#include "state/Globals.h"
#include "app/App.h"
#include "app/MainWin.h"
#include "platform/widgets/Fields.h"
#include "platform/ModeTimer.h"
#include "platform/ServiceEndpoints.h"
#include "settings/PreferencesWindow.h"
#include "state/Version.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

class StartupChainTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        w = &quietMainWin();
        // The maker's services on a fake whose answers don't move the chain on, so its requests can be
        // counted: the notice and the probe are never answered, a date answer is too short to count.
        m_fake.setFallback({.hold = true});
        for (int i = 0; i < 10; ++i)
            m_fake.enqueue(ServicePaths::ServerDate, {.body = "x"});
        const QString base = m_fake.url(u""_s, false);
        m_endpoints.emplace(ServiceEndpoints::forHosts(base, base));
    }

    // Requests that reached the maker's service at `path`.
    qsizetype requestsTo(const QByteArray& path) const
    {
        drainEvents();
        qsizetype n = 0;
        for (const auto& r : m_fake.requests())
            n += r.path == path;
        return n;
    }

    // Check For Updates, as every window's command runs it, through to the end of the thread's run.
    void checkForUpdates()
    {
        w->UpdateCheckThread->Run();
        drainEvents();
    }

    ScopedTrustedTestCa m_trust;
    FakeServer m_fake{FakeServer::Mode::PlainAndTls};
    std::optional<ServiceEndpoints::ScopedOverride> m_endpoints;
    MainWin* w{};
};

const QString NOTICE = u"currentX: "_s + Version::Text + u"\r"_s; // longer than 5: the notice is in
const QString DATE = u"20261102"_s;

} // namespace

// One watchdog tick in each state of the chain.
TEST_F(StartupChainTest, WatchdogTick)
{
    struct Case {
        const char* name;
        QString notice;
        QString date;
        bool https;
        int retries;
        // expected
        ModeTimer::Mode dateTimer;
        ModeTimer::Mode httpsTimer;
        bool watchdogOn;
        bool done;
        int retriesAfter;
        QString status;
    };
    const Case cases[] = {
        {"waiting for the notice", u"abc"_s, {}, false, 3, ModeTimer::Off, ModeTimer::Off, true, false, 0, {}},
        {"date phase starts", NOTICE, {}, false, 0, ModeTimer::Repeating, ModeTimer::Off, true, false, 0, {}},
        {"date phase gives up", NOTICE, u"2026"_s, false, 5, ModeTimer::Off, ModeTimer::Off, false, false, 5,
         u"Initialisation requests failed."_s},
        {"five-character date stalls",
         NOTICE,
         u"20261"_s,
         false,
         2,
         ModeTimer::Off,
         ModeTimer::Off,
         true,
         false,
         0,
         {}},
        {"done, probe starts", NOTICE, DATE, false, 4, ModeTimer::Off, ModeTimer::Repeating, false, true, 0, {}},
        {"done, TLS already on", NOTICE, DATE, true, 0, ModeTimer::Off, ModeTimer::Off, false, true, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->RequestCheck->setMode(ModeTimer::Repeating);
        w->DateCheckTimer->setMode(ModeTimer::Off);
        w->HTTPSTimer->setMode(ModeTimer::Off);
        w->Status->clear();
        Globals::InitialNetworkRequestsDone = false;
        Globals::UpdateInfo = c.notice;
        Globals::ServerDate = c.date;
        Globals::HttpsEnabled = c.https;
        Globals::RequestRetries = c.retries;
        Globals::AppValidationDone = true;
        Globals::StartupUsageCheckDone = false;

        w->RequestCheck_Action();

        EXPECT_EQ(w->DateCheckTimer->mode(), c.dateTimer);
        EXPECT_EQ(w->HTTPSTimer->mode(), c.httpsTimer);
        EXPECT_EQ(w->RequestCheck->mode() == ModeTimer::Repeating, c.watchdogOn);
        EXPECT_EQ(Globals::InitialNetworkRequestsDone, c.done);
        EXPECT_EQ(Globals::StartupUsageCheckDone, c.done); // the start-up usage check ran
        EXPECT_EQ(Globals::RequestRetries, c.retriesAfter);
        EXPECT_EQ(w->Status->text(), c.status);
    }
    // The date timer keeps its first period until it has fired.
    EXPECT_EQ(w->DateCheckTimer->period(), 50);
}

// The update thread fetches the notice, turns the watchdog on, and leaves Send enabled only when the
// prompt holds text.
TEST_F(StartupChainTest, UpdateThreadReleasesSendOnlyWithAPrompt)
{
    w->UpdateCheckTimer_Action();
    drainEvents();
    EXPECT_TRUE(waitUntil([this] { return requestsTo(ServicePaths::NoticeFile) == 1; }));
    EXPECT_EQ(w->RequestCheck->mode(), ModeTimer::Repeating);
    EXPECT_EQ(w->RequestCheck->period(), 200);
    EXPECT_FALSE(w->SendButton->isEnabled());

    Ui::SetText(w->ChatPromptInput, u"typed early"_s);
    checkForUpdates();
    EXPECT_TRUE(w->SendButton->isEnabled());

    // Under a remote lock the lock text fills the prompt, and Send stays disabled all the same.
    w->RemoteLocked = true;
    checkForUpdates();
    EXPECT_FALSE(w->SendButton->isEnabled());
}

// The date is asked for five times; the tick after that gives up. Check For Updates then starts a new
// series of five.
TEST_F(StartupChainTest, DateRequestsGiveUpAndCheckForUpdatesStartsAgain)
{
    checkForUpdates();
    Globals::UpdateInfo = NOTICE;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        w->RequestCheck_Action();
        ASSERT_EQ(w->DateCheckTimer->mode(), ModeTimer::Repeating);
        w->DateCheckTimer_Action();
        EXPECT_EQ(w->DateCheckTimer->period(), 10000);
    }
    w->RequestCheck_Action();
    EXPECT_EQ(w->Status->text(), u"Initialisation requests failed."_s);
    EXPECT_EQ(w->DateCheckTimer->mode(), ModeTimer::Off);
    EXPECT_EQ(w->RequestCheck->mode(), ModeTimer::Off);
    EXPECT_TRUE(waitUntil([this] { return requestsTo(ServicePaths::ServerDate) == 5; }));

    checkForUpdates();
    EXPECT_EQ(Globals::RequestRetries, 0);
    w->RequestCheck_Action();
    EXPECT_EQ(w->DateCheckTimer->mode(), ModeTimer::Repeating);
    EXPECT_EQ(w->RequestCheck->mode(), ModeTimer::Repeating);
    w->DateCheckTimer_Action();
    EXPECT_TRUE(waitUntil([this] { return requestsTo(ServicePaths::ServerDate) == 6; }));
}

// A probe timer fire while the probe still runs starts no second probe, but sets the period and counts.
TEST_F(StartupChainTest, OneProbeAtATime)
{
    w->HTTPSTimer_Action();
    w->HTTPSTimer_Action();
    EXPECT_EQ(w->HTTPSTimer->period(), 10000);
    EXPECT_EQ(Globals::RequestRetries, 2);
    EXPECT_TRUE(waitUntil([this] { return requestsTo(ServicePaths::HttpsProbe) == 1; }));
    w->HTTPSTimer_Action(); // the probe still waits for its answer
    EXPECT_EQ(requestsTo(ServicePaths::HttpsProbe), 1);
}

// The probe's answer is waited for by no one: however soon its timer fires after the first opening, it runs
// once the main window is shown and the loop idle; the fire still counts and sets the period. (With a chat
// address of the user's own and no probe address, the check ends at once, so its start shows.)
TEST_F(StartupChainTest, ProbeWaitsForTheWindowsFirstIdle)
{
    w->hide();
    App::instance().AppInitialised = false;
    w->Event_Open(); // the first opening, as start-up makes it, before the window is shown
    Globals::CurrentProxyServer = u"http://chat.example/v1"_s;
    Globals::HttpsEnabled = true;
    w->HTTPSTimer_Action();
    EXPECT_EQ(w->HTTPSTimer->period(), 10000);
    EXPECT_EQ(Globals::RequestRetries, 1);
    drainEvents();
    EXPECT_TRUE(w->HTTPSThread->IsRunning());
    EXPECT_TRUE(Globals::HttpsEnabled);

    w->show();
    EXPECT_TRUE(waitUntil([this] { return !w->HTTPSThread->IsRunning(); }));
    EXPECT_FALSE(Globals::HttpsEnabled);
    EXPECT_EQ(requestsTo(ServicePaths::HttpsProbe), 0);
}

// The date answer's restart: period 50 ms, and the next tick at most one period later, not at the end of
// the countdown that was running.
TEST_F(StartupChainTest, RestartRequestCheck)
{
    w->RequestCheck->setPeriod(600000);
    w->RequestCheck->setMode(ModeTimer::Repeating);
    w->RestartRequestCheck(50);
    EXPECT_EQ(w->RequestCheck->mode(), ModeTimer::Repeating);
    EXPECT_EQ(w->RequestCheck->period(), 50);
    EXPECT_GE(w->RequestCheck->remainingTime(), 0);
    EXPECT_LE(w->RequestCheck->remainingTime(), 50);
}

// The one-second step: the hidden proxy address by the length of the typed one, the settings window's
// fields, and only then the validation flag, the usage check and the Settings button.
TEST_F(StartupChainTest, StartupStep)
{
    struct Case {
        QString typed;
        QString hiddenBefore;
        QString hiddenAfter;
    };
    const Case cases[] = {
        {u"http"_s, u"old"_s, ServiceEndpoints::chatProxy()},
        {u"abcde"_s, u"old"_s, u"old"_s},
        {u"http://proxy.test/"_s, u"old"_s, u"http://proxy.test/"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Globals::CurrentProxyServer = c.typed;
        Globals::CurrentHiddenProxyServer = c.hiddenBefore;
        Globals::AppValidationDone = false;
        w->StartupTimer_Action();
        EXPECT_EQ(Globals::CurrentHiddenProxyServer, c.hiddenAfter);
        EXPECT_TRUE(Globals::AppValidationDone);
    }

    Globals::UserHTTPSEndpoint = u"https://chat.test/v1"_s;
    Globals::UserAIModel = u"my-model"_s;
    Globals::OverridePOST = u"TRUE"_s;
    Globals::CurrentUserEmail = u"me@example.test"_s;
    Globals::UpdateInfo = NOTICE;
    Globals::ServerDate = DATE;
    Globals::StartupUsageCheckDone = false;
    w->StartupTimer_Action();
    PreferencesWindow& prefs = PreferencesWindow::instance();
    EXPECT_EQ(prefs.proxyServerInput->text(), u"http://proxy.test/"_s);
    EXPECT_EQ(prefs.customHttpsEndpoint->text(), u"https://chat.test/v1"_s);
    EXPECT_EQ(prefs.CustomAIModel->text(), u"my-model"_s);
    EXPECT_TRUE(prefs.OverridePOSTCheckbox->isChecked());
    EXPECT_EQ(prefs.UserEmailInput->text(), u"me@example.test"_s);
    EXPECT_TRUE(Globals::StartupUsageCheckDone);
    EXPECT_TRUE(w->PreferencesButton->isEnabled());
}
