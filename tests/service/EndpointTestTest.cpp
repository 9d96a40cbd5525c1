#include "ChatStart.h"
#include "FakeServer.h"
#include "LiveRequests.h"
#include "OrvaneTest.h"

#include "app/MainWin.h"
#include "imagegen/ImageGenerateWin.h"
#include "platform/widgets/Fields.h"
#include "platform/ModeTimer.h"
#include "platform/ServiceEndpoints.h"
#include "service/DebugTools.h"
#include "state/Globals.h"
#include "state/Version.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray CHAT = ServicePaths::ChatProxy;
const QByteArray NOTICE =
    "currentX: " + Version::Text.toUtf8() + "\ncurrentXChangeLog: \nxUrl: \nserverMessage: \nlockApplication: false\n";
const QColor GOOD(0, 255, 75);
const QColor BAD(255, 0, 0);

// The debug window's endpoint test against the maker's services on a fake server, as start-up leaves the
// program (English, the default model, Western, no TLS).
class EndpointTestTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        chatReadyMainWin();
        const QString base = fake.url(u""_s, false);
        m_endpoints.emplace(ServiceEndpoints::forHosts(base, base));
        using namespace Globals;
        Temperature = u"0.7"_s;
        EnableSpeakResponse = u"False"_s;
        CurrentHiddenUserEmail = u"null"_s;
        UsageLevelPublic = u"Low"_s;
        CurrentHiddenProxyServer = ServiceEndpoints::chatProxy();
    }
    void TearDown() override
    {
        DebugTools::setTimingForTests({});
        m_endpoints.reset();
        OrvaneTest::TearDown();
    }

    // Lets the timers run the stages until `stage` is waiting.
    bool waitForStage(DebugTools& tools, const QString& stage)
    {
        return waitUntil([&] { return tools.CurrentTest == stage && tools.RequestTimer->mode() != ModeTimer::Off; },
                         30000);
    }

    static void sendPrompt(const QString& text)
    {
        MainWin& main = MainWin::instance();
        Ui::SetText(main.ChatPromptInput, text);
        main.SetSendEnabled(true);
        QTest::mouseClick(main.SendButton, Qt::LeftButton);
    }

    static QColor colour(QLabel* label) { return label->palette().color(QPalette::WindowText); }

    FakeServer fake;

private:
    std::optional<ServiceEndpoints::ScopedOverride> m_endpoints;
};

} // namespace

// Date, notice file, both chats and the test image answer: each shows "OK" in green; then the test resets
// itself. A value left in a stage's property before the stage starts (here the probe's verdict) is not taken
// for its answer.
TEST_F(EndpointTestTest, StagesRunInOrderAndTheRunEnds)
{
    fake.enqueue(ServicePaths::ServerDate, {.body = "2026-12-16"});
    fake.enqueue(ServicePaths::NoticeFile, {.body = NOTICE});
    fake.enqueue(CHAT, {.body = "Hello from the proxy"});
    fake.enqueue(CHAT, {.body = "Hello again"});
    fake.enqueue(ServicePaths::ImageTest, {.headers = {{"Content-Type", "image/png"}}, .body = "\x89PNG\r\n\x1a\n"});
    DebugTools& tools = DebugTools::instance();
    tools.show();
    tools.StatusHTTP->setText(u"OK"_s);

    QTest::mouseClick(tools.Testbutton, Qt::LeftButton);
    EXPECT_FALSE(tools.Testbutton->isEnabled());
    EXPECT_EQ(tools.StatusHTTP->text(), u"OFFLINE"_s);
    tools.ResponseHTTPS = u"FAIL"_s;
    ASSERT_TRUE(waitUntil([&] { return tools.Testbutton->isEnabled(); }));

    const struct {
        QLabel* label;
        QString text;
        QColor colour;
    } expected[] = {
        {tools.StatusDate, u"OK"_s, GOOD},  {tools.StatusUpdates, u"OK"_s, GOOD}, {tools.StatusHTTP, u"OK"_s, GOOD},
        {tools.StatusHTTPS, u"OK"_s, GOOD}, {tools.StatusDalle, u"OK"_s, GOOD},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(e.label->text(), e.text) << qPrintable(e.label->objectName());
        EXPECT_EQ(colour(e.label), e.colour) << qPrintable(e.label->objectName());
    }
    EXPECT_TRUE(tools.Testbutton->isEnabled());
    EXPECT_EQ(tools.AttemptLabel->text(), u"0"_s);
    EXPECT_EQ(tools.StatusUpdateTimer->mode(), ModeTimer::Off);
    EXPECT_FALSE(Globals::TestingInProgress);
    EXPECT_EQ(MainWin::instance().Status->text(), QString());
    EXPECT_EQ(Globals::ServerDate, u"20261216"_s);
    // The test's chats are not the user's: nothing reached the conversation.
    EXPECT_EQ(Globals::ConversationHistory.indexOf(u"Hello"_s), -1);
    ASSERT_EQ(fake.requests().size(), 5);
    EXPECT_EQ(fake.requests()[2].path, CHAT);
    // The image stage asks for the test picture, whatever the image window's prompt says.
    EXPECT_EQ(fake.requests()[4].method, QByteArray("POST"));
    EXPECT_TRUE(fake.requests()[4].body.contains(R"("prompt": "A cute cat")"));
    EXPECT_TRUE(Globals::GeneratedImage.isNull());
}

// A stage that never gets an answer sends four requests, counting them, and is given up with "FAIL"; error
// statuses show no message box.
TEST_F(EndpointTestTest, ADateServiceThatFailsIsGivenUp)
{
    fake.setFallback({.status = 500, .body = "Server error"});
    // The timers stay quiet: this test sends each request itself.
    const int hour = 3600 * 1000;
    DebugTools::setTimingForTests({hour, hour, hour, hour});
    DebugTools& tools = DebugTools::instance();
    tools.Testbutton_Action();
    tools.StatusUpdateTimer_Action();
    ASSERT_EQ(tools.CurrentTest, u"date"_s);
    QStringList attempts;
    while (tools.CurrentTest == u"date"_s) {
        tools.RequestTimer_Action();
        attempts.append(tools.AttemptLabel->text());
        ASSERT_TRUE(fake.waitForRequests(attempts.size()));
        ASSERT_TRUE(waitUntil([&] { return tools.ResponseDate == u"FAIL"_s; }));
        tools.StatusUpdateTimer_Action();
    }
    EXPECT_EQ(attempts, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_EQ(tools.StatusDate->text(), u"FAIL"_s);
    EXPECT_EQ(colour(tools.StatusDate), BAD);
    EXPECT_EQ(tools.AttemptLabel->text(), u"0"_s);
    EXPECT_EQ(tools.CurrentTest, u"updates"_s);
    EXPECT_EQ(tools.StatusUpdates->text(), u"Testing.."_s);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The user's own chat during the test is answered as usual; the test's chat, answered after its stage is
// over (the window closed), is never taken for the user's and shows no progress.
TEST_F(EndpointTestTest, UserChatsAndLateTestRepliesStayApart)
{
    fake.enqueue(ServicePaths::ServerDate, {.body = "2026-12-16"});
    fake.enqueue(ServicePaths::NoticeFile, {.body = NOTICE});
    fake.enqueue(CHAT, {.body = "Late test answer", .hold = true});
    fake.enqueue(CHAT, {.body = "Answer for you"});
    QPointer<DebugTools> tools = &DebugTools::instance();
    tools->show();
    tools->Testbutton_Action();
    ASSERT_TRUE(waitForStage(*tools, u"http"_s));
    ASSERT_TRUE(fake.waitForRequests(3, 30000));

    sendPrompt(u"Hello there"_s);
    ASSERT_TRUE(fake.waitForRequests(4));
    ASSERT_TRUE(waitUntil([] { return Globals::ConversationHistory.contains(u"Answer for you"_s); }));
    EXPECT_EQ(tools->StatusHTTP->text(), u"Testing.."_s);
    EXPECT_EQ(tools->ResponseHTTP, QString());

    tools->close();
    drainEvents();
    fake.releaseHeld();
    ASSERT_TRUE(waitUntil([] {
        drainEvents();
        return liveRequests().isEmpty();
    }));
    EXPECT_EQ(Globals::ConversationHistory.indexOf(u"Late test answer"_s), -1);
    EXPECT_EQ(Ui::Text(MainWin::instance().ConversationField).indexOf(u"Late test answer"_s), -1);
    // The test is over: its late request leaves nothing on the status line.
    EXPECT_EQ(MainWin::instance().Status->text(), QString());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The user's Send and the test's chat in the same loop turn go out as two requests: the user's answer is
// shown, and the test still gets its own.
TEST_F(EndpointTestTest, ASendInTheSameTurnAsTheTestsChatGoesOutOnItsOwn)
{
    fake.enqueue("/date/", {.body = "2026-12-16"});
    fake.enqueue("/updates/orvane-remote.txt", {.body = NOTICE});
    fake.enqueue(CHAT, {.body = "Hello from the proxy"});
    fake.enqueue(CHAT, {.body = "Hello from the proxy"});
    const int hour = 3600 * 1000;
    DebugTools::setTimingForTests({hour, hour, hour, hour});
    DebugTools& tools = DebugTools::instance();
    tools.Testbutton_Action();
    tools.StatusUpdateTimer_Action();
    for (const QString& stage : {u"date"_s, u"updates"_s}) {
        ASSERT_EQ(tools.CurrentTest, stage);
        tools.RequestTimer_Action();
        ASSERT_TRUE(waitUntil([&] {
            tools.StatusUpdateTimer_Action();
            return tools.CurrentTest != stage;
        }));
    }
    ASSERT_EQ(tools.CurrentTest, u"http"_s);

    tools.RequestTimer_Action();
    sendPrompt(u"Hello there"_s);
    ASSERT_TRUE(fake.waitForRequests(4));
    ASSERT_TRUE(waitUntil([] { return Globals::ConversationHistory.contains(u"Hello from the proxy"_s); }));
    ASSERT_TRUE(waitUntil([&] { return !tools.ResponseHTTP.isEmpty(); }));
    EXPECT_EQ(Globals::ConversationHistory.count(u"Hello from the proxy"_s), 1);
    EXPECT_EQ(fake.requests()[2].path, CHAT);
    EXPECT_EQ(fake.requests()[3].path, CHAT);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}
