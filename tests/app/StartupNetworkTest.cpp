#include "DesktopFakes.h"
#include "FakeServer.h"
#include "QuietMainWin.h"
#include "OrvaneTest.h"
#include "TestCertificates.h"

#include "app/App.h"
#include "state/Globals.h"
#include "app/MainWin.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Fields.h"
#include "platform/ServiceEndpoints.h"
#include "service/ServerMessageWindow.h"
#include "service/ServiceGlobals.h"
#include "service/UpdateWindow.h"
#include "state/Version.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The maker's services on a fake (plain and TLS on one port), reached through the service addresses.
class StartupNetworkTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        const QString base = fake.url(u""_s, false);
        endpoints.emplace(ServiceEndpoints::forHosts(base, base));
    }

    qsizetype requestsTo(const QByteArray& path) const
    {
        qsizetype n = 0;
        for (const auto& r : fake.requests())
            n += r.path == path;
        return n;
    }

    ScopedTrustedTestCa trust;
    FakeServer fake{FakeServer::Mode::PlainAndTls};
    std::optional<ServiceEndpoints::ScopedOverride> endpoints;
};

const QByteArray NOTICE_PATH = ServicePaths::NoticeFile;

} // namespace

// A fresh start as the program makes it: the notice file, the date and the probe come in on their own
// timers; Send and Settings are released, the status line is empty, TLS is on and the lock shows. A prompt
// sent with Return then reaches the chat proxy, and its answer is shown and spoken once.
TEST_F(StartupNetworkTest, StartUpThenChat)
{
    fake.enqueue(NOTICE_PATH,
                 {.body = "currentX: " + Version::Text.toUtf8() + "\r\nxUrl: \r\nlockApplication: false\r\n"});
    fake.enqueue(ServicePaths::ServerDate, {.body = "2026-11-02"});
    fake.enqueue(ServicePaths::HttpsProbe, {.body = "true"});

    MainWin& w = MainWin::instance();
    App::instance().Event_Open();

    ASSERT_TRUE(waitUntil(
        [&] { return Globals::InitialNetworkRequestsDone && Globals::HttpsEnabled && Globals::AppValidationDone; }));
    EXPECT_EQ(Globals::ServerDate, u"20261102"_s);
    EXPECT_TRUE(w.SendButton->isEnabled());
    EXPECT_TRUE(w.PreferencesButton->isEnabled());
    EXPECT_TRUE(w.Status->text().isEmpty()) << w.Status->text().toStdString();
    EXPECT_TRUE(w.HttpsStatusIndicator->isVisibleTo(&w));
    EXPECT_EQ(requestsTo(NOTICE_PATH), 1);
    EXPECT_EQ(requestsTo(ServicePaths::ServerDate), 1);
    EXPECT_EQ(requestsTo(ServicePaths::HttpsProbe), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

    RecordingSpeech& speech = RecordingSpeech::install();
    Globals::EnableSpeakResponse = u"True"_s;
    Globals::UseEnterAsSend = u"True"_s;
    fake.enqueue(ServicePaths::ChatProxy, {.body = "Hello from the proxy."});
    QTest::keyClicks(w.ChatPromptInput, u"Hi there"_s);
    QTest::keyClick(w.ChatPromptInput, Qt::Key_Return);

    EXPECT_TRUE(Ui::Text(w.ChatPromptInput).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return Globals::ConversationHistory.contains(u"Hello from the proxy."_s); }));
    EXPECT_TRUE(Globals::ConversationHistory.startsWith(u"You:    \rHi there\r\r"_s));
    EXPECT_EQ(requestsTo(ServicePaths::ChatProxy), 1);
    EXPECT_TRUE(fake.requests().last().encrypted);
    EXPECT_EQ(speech.spoken, QStringList{u"Hello from the proxy."_s});
    EXPECT_TRUE(w.SendButton->isEnabled());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Each Check For Updates fetches the notice file again: a newer version opens the update window with its
// change log, a message opens the message window, a lock disables prompt and Send, and a later file
// without the lock gives neither back.
TEST_F(StartupNetworkTest, NoticeFilesThroughTheService)
{
    MainWin& w = quietMainWin();
    fake.setFallback({.hold = true}); // the date requests the watchdog makes stay unanswered
    const auto checkForUpdates = [&](const QByteArray& notice) {
        const qsizetype before = requestsTo(NOTICE_PATH);
        fake.enqueue(NOTICE_PATH, {.body = notice});
        w.UpdateCheckThread->Run();
        return waitUntil([&] { return requestsTo(NOTICE_PATH) == before + 1 && w.Status->text().isEmpty(); });
    };

    ASSERT_TRUE(checkForUpdates("currentX: 2.9.0\ncurrentXChangeLog: Faster<br>Smaller\nxUrl: https://dl.test/\n"));
    ASSERT_TRUE(UpdateWindow::existing() && UpdateWindow::existing()->isVisible());
    EXPECT_EQ(UpdateWindow::existing()->ChangeLogText->toPlainText(), u"Faster\nSmaller"_s);
    EXPECT_EQ(Globals::AppUpdateURL, u"https://dl.test/"_s);
    EXPECT_TRUE(w.SendButton->isEnabled()); // released by the parse, empty prompt or not

    ASSERT_TRUE(checkForUpdates("currentX: " + Version::Text.toUtf8() + "\nxUrl:\nserverMessage: Back at noon\n"));
    ASSERT_TRUE(ServerMessageWindow::existing() && ServerMessageWindow::existing()->isVisible());
    EXPECT_EQ(Ui::Text(ServerMessageWindow::existing()->ServerMessageText), u"Back at noon"_s);
    EXPECT_TRUE(w.SendButton->isEnabled());

    ASSERT_TRUE(checkForUpdates("currentX: " + Version::Text.toUtf8() + "\nxUrl:\nlockApplication: true\n"));
    EXPECT_FALSE(w.ChatPromptInput->isEnabled());
    EXPECT_FALSE(w.SendButton->isEnabled());

    ASSERT_TRUE(checkForUpdates("currentX: " + Version::Text.toUtf8() + "\nxUrl:\nlockApplication: false\n"));
    EXPECT_TRUE(Globals::RemoteLockActive());
    EXPECT_FALSE(w.ChatPromptInput->isEnabled());
    EXPECT_FALSE(w.SendButton->isEnabled());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

namespace {

struct UnreadableNotice {
    const char* name;
    localservice::ScriptedReply reply;
    QString box;
};

void PrintTo(const UnreadableNotice& notice, std::ostream* os) { *os << notice.name; }

class UnreadableNoticeTest : public StartupNetworkTest, public testing::WithParamInterface<UnreadableNotice> {};

} // namespace

// A notice file that can't be read (a little over the 64 KB a notice may bring, a redirect) is reported once
// and leaves the chat usable: Send is released as after a notice without a lock, the start-up goes on to
// the date and the probe, and a typed prompt is sent.
TEST_P(UnreadableNoticeTest, LeavesTheChatUsable)
{
    fake.enqueue(NOTICE_PATH, GetParam().reply);
    fake.enqueue("/date/", {.body = "2026-11-02"});
    fake.enqueue("/https/", {.body = "true"});
    MainWin& w = MainWin::instance();
    App::instance().Event_Open();

    ASSERT_TRUE(waitUntil(
        [&] { return Globals::InitialNetworkRequestsDone && Globals::HttpsEnabled && Globals::AppValidationDone; }));
    EXPECT_EQ(requestsTo("/date/"), 1);
    const QStringList boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(GetParam().box)) << boxes[0].toStdString();
    EXPECT_FALSE(Globals::RemoteLockActive());

    fake.enqueue("/orvane/openai-proxy/", {.body = "Still here."});
    QTest::keyClicks(w.ChatPromptInput, u"Hi there"_s);
    ASSERT_TRUE(w.SendButton->isEnabled());
    QTest::mouseClick(w.SendButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return Globals::ConversationHistory.contains(u"Still here."_s); }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Notices, UnreadableNoticeTest,
                         testing::Values(UnreadableNotice{"too large",
                                                          {.body = "serverMessage: " + QByteArray(70 * 1024, 'm')},
                                                          u"The reply was too large"_s},
                                         UnreadableNotice{
                                             "redirected",
                                             {.status = 302, .headers = {{"Location", "http://elsewhere.test/"}}},
                                             u"Something went wrong.."_s}),
                         [](const testing::TestParamInfo<UnreadableNotice>& row) {
                             return QString::fromLatin1(row.param.name).replace(u' ', u'_').toStdString();
                         });
