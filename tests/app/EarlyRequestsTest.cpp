#include "ChatStart.h"
#include "FakeKeychain.h"
#include "FakeServer.h"
#include "LiveRequests.h"
#include "OrvaneTest.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "conversations/ConversationsGlobals.h"
#include "conversations/NewConversationDialog.h"
#include "imagegen/ImageGenerateWin.h"
#include "platform/widgets/Fields.h"
#include "platform/ModeTimer.h"
#include "platform/PngImage.h"
#include "platform/ServiceEndpoints.h"
#include "platform/ServicePaths.h"
#include "settings/ApiKey.h"
#include "settings/SettingsGlobals.h"
#include "usage/UsageGlobals.h"
#include "usage/core/UsageFigures.h"
#include "webclient/core/BasicHTTP.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray redPng()
{
    QImage image(QSize(8, 8), QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The contents of a chat request's messages of one role, in order.
QStringList messagesOf(const localservice::HttpRequest& request, const QString& role)
{
    QStringList out;
    const QJsonArray messages = QJsonDocument::fromJson(request.body).object().value(u"messages"_s).toArray();
    for (const QJsonValue& message : messages) {
        if (message.toObject().value(u"role"_s).toString() == role)
            out.append(message.toObject().value(u"content"_s).toString());
    }
    return out;
}

QString conversationFile(const QString& name)
{
    return QString::fromLatin1(readFile(conversations::conversationsFolder() + u'/' + name));
}

// A chat answer that reports its own usage, as the proxy's do.
localservice::ScriptedReply answer(const QByteArray& text, bool held)
{
    return {.headers = {{"X-Orvane-Model", "gpt-5.6-luna"},
                        {"X-Orvane-Input-Tokens", "100"},
                        {"X-Orvane-Output-Tokens", "7"},
                        {"X-Orvane-Cost-MicroUSD", "1000"}},
            .body = text,
            .hold = held};
}

// Start-up as it stands a few tenths of a second after the window is up, with a key in the keyring: Send is
// enabled, the keyring asked, and the one-second step still to come (held: the test runs it).
class EarlyRequestsTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        ASSERT_TRUE(Globals::CreateAppDataDirectories());
        ASSERT_TRUE(Globals::CreateConfigFile());
        w = &chatReadyMainWin();
        w->StartupTimer->setPeriod(3600 * 1000);
        w->StartupTimer->setMode(ModeTimer::Once);
        const QString base = m_fake.url(u""_s, false);
        m_endpoints.emplace(ServiceEndpoints::forHosts(base, base));
        // What only the step settles is not there yet.
        Globals::AppValidationDone = false;
        Globals::CurrentHiddenProxyServer.clear();
        Globals::ProxyImageGeneration.clear();
        Globals::HttpsEnabled = false;
        keychain->entries.insert(u"apiKey"_s, u"sk-kept"_s);
        settings::apikey::load({}); // as the first read of the settings does: the keyring is asked later
        Globals::APIKey.clear();
        w->SetSendEnabled(true);
    }

    void runStartupStep()
    {
        w->StartupTimer->setMode(ModeTimer::Off); // as the once-timer is when its action runs
        w->StartupTimer_Action();
    }

    void send(const QString& prompt)
    {
        Ui::SetText(w->ChatPromptInput, prompt);
        QTest::mouseClick(w->SendButton, Qt::LeftButton);
        drainEvents();
    }

    bool requestsEnded()
    {
        return waitUntil(
            [this] { return liveRequests().isEmpty() && !w->HTTPSock->isBusy() && !PngImage::decoding(); });
    }

    FakeServer m_fake;
    std::optional<ServiceEndpoints::ScopedOverride> m_endpoints;
    MainWin* w{};
};

// Its parameter: whether the keyring has answered before the step (as usual) or only after it (a slow keyring).
class EarlySendTest : public EarlyRequestsTest, public ::testing::WithParamInterface<bool> {};

} // namespace

// A Send and a Generate made before the one-second step wait for it (and for the keyring), then go out once
// each, with the key, to the maker's proxy; the prompt kept in the history is the one that went.
TEST_P(EarlySendTest, SendAndGenerateWaitForTheStartupStep)
{
    const bool keyFirst = GetParam();
    m_fake.enqueue(ServicePaths::ChatProxy, {.body = "Fine, thanks."});
    m_fake.enqueue(ServicePaths::ImageProxy, {.headers = {{"Content-Type", "image/png"}}, .body = redPng()});
    if (keyFirst) {
        settings::apikey::readNow();
        ASSERT_TRUE(waitUntil([] { return settings::apikey::isKnown(); }));
        ASSERT_EQ(Globals::APIKey, u"sk-kept"_s);
    }

    Ui::SetText(w->ChatPromptInput, u"Hello early"_s);
    QTest::mouseClick(w->SendButton, Qt::LeftButton);
    ImageGenerateWin& image = ImageGenerateWin::instance();
    image.show();
    image.ImagePrompt->setText(u"a red square"_s);
    image.GenerateImageButton->setEnabled(true);
    QTest::mouseClick(image.GenerateImageButton, Qt::LeftButton);
    drainEvents();

    // Nothing has started: no request to an address not settled yet, none without the key.
    EXPECT_TRUE(liveRequests().isEmpty());
    EXPECT_FALSE(w->HTTPSock->isBusy());
    EXPECT_TRUE(m_fake.requests().isEmpty());
    EXPECT_EQ(Ui::Text(w->ChatPromptInput), QString());
    EXPECT_EQ(Globals::ConversationHistory, u"You:    \rHello early\r\r"_s);
    EXPECT_EQ(image.ImageGenerationStatus->text(), u"Connecting..."_s);
    EXPECT_EQ(takeMessages(), QStringList());
    if (HasFailure())
        return;

    runStartupStep();
    ASSERT_TRUE(m_fake.waitForRequests(2));
    ASSERT_TRUE(requestsEnded());
    drainEvents();

    const auto& requests = m_fake.requests();
    ASSERT_EQ(requests.size(), 2);
    qsizetype chats = 0;
    qsizetype images = 0;
    for (const auto& request : requests) {
        SCOPED_TRACE(request.path.constData());
        chats += request.path == ServicePaths::ChatProxy;
        images += request.path == ServicePaths::ImageProxy;
        EXPECT_EQ(request.header("API-Key"), "sk-kept");
        if (request.path == ServicePaths::ChatProxy) {
            EXPECT_EQ(request.body.count("Hello early"), 1);
        }
    }
    EXPECT_EQ(chats, 1);
    EXPECT_EQ(images, 1);
    EXPECT_EQ(Globals::ConversationHistory, u"You:    \rHello early\r\rChatGPT:    \rFine, thanks.\r\r"_s);
    EXPECT_EQ(Globals::GeneratedImage.size(), QSize(8, 8));
    EXPECT_EQ(w->SendButton->text(), u"Send"_s);
}

INSTANTIATE_TEST_SUITE_P(Keyring, EarlySendTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "AnsweredBeforeTheStep" : "AnsweredAfterTheStep";
                         });

// The image test and a usage alert asked for before the step wait for it too, then go once; the alert (for a
// user of the shared key) with the e-mail address the step settles.
TEST_F(EarlyRequestsTest, ImageTestAndUsageAlertWaitForTheStartupStep)
{
    struct Case {
        const char* name;
        bool ownKey;
        std::function<void()> ask;
        QByteArray path;
        QByteArray header; // and its value, when the case has one to check
        QByteArray value;
        int boxes;
    };
    const Case cases[] = {
        {"image test",
         true,
         [] { ImageGenerateWin::instance().TestImage_Action(); },
         ServicePaths::ImageTest,
         {},
         {},
         0},
        {"usage alert", false, [] { Globals::RecordAPIUsage(u"gpt-5"_s, 300'000, 0, 0, 2'000'000, u"1"_s); },
         ServicePaths::UsageAlert, "Email", "me@example.org", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Globals::AppValidationDone = false;
        Globals::CurrentHiddenUserEmail.clear();
        Globals::CurrentUserEmail = u"me@example.org"_s;
        w->StartupTimer->setMode(ModeTimer::Once);
        if (!c.ownKey)
            keychain->entries.clear();
        settings::apikey::load({});
        Globals::APIKey.clear();
        settings::apikey::readNow();
        ASSERT_TRUE(waitUntil([] { return settings::apikey::isKnown(); }));
        m_fake.enqueue(c.path, {.headers = {{"Content-Type", "image/png"}}, .body = redPng()});
        const qsizetype before = m_fake.requests().size();

        c.ask();
        drainEvents();
        EXPECT_TRUE(liveRequests().isEmpty());
        EXPECT_EQ(m_fake.requests().size(), before);
        if (HasFailure())
            return;

        runStartupStep();
        ASSERT_TRUE(m_fake.waitForRequests(before + 1));
        ASSERT_TRUE(requestsEnded());
        drainEvents();
        ASSERT_EQ(m_fake.requests().size(), before + 1);
        EXPECT_EQ(m_fake.requests().back().path, c.path);
        if (!c.header.isEmpty()) {
            EXPECT_EQ(m_fake.requests().back().header(c.header), c.value);
        }
        EXPECT_EQ(takeMessages().size(), c.boxes);
    }
}

// Sends made before the step go out as the same clicks do once start-up has settled: one request each, each
// with its own prompt last and the conversation as it stood at its Send; every answer is kept once.
TEST_P(EarlySendTest, HeldSendsGoOneEachAsTheyWereMade)
{
    if (GetParam()) {
        settings::apikey::readNow();
        ASSERT_TRUE(waitUntil([] { return settings::apikey::isKnown(); }));
    }
    const QStringList prompts{u"m1"_s, u"m2"_s, u"m3"_s, u"m4"_s};
    for (qsizetype i = 0; i < prompts.size(); ++i)
        m_fake.enqueue(ServicePaths::ChatProxy, {.body = "answer " + QByteArray::number(i + 1)});
    for (const QString& prompt : prompts)
        send(prompt);
    ASSERT_TRUE(m_fake.requests().isEmpty());

    runStartupStep();
    ASSERT_TRUE(m_fake.waitForRequests(int(prompts.size())));
    ASSERT_TRUE(requestsEnded());
    drainEvents();

    // They may reach the server in any order: each is told by how far the conversation had come.
    QList<localservice::HttpRequest> requests = m_fake.requests();
    ASSERT_EQ(requests.size(), prompts.size());
    std::sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) {
        return messagesOf(a, u"user"_s).size() < messagesOf(b, u"user"_s).size();
    });
    for (qsizetype i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messagesOf(requests[i], u"user"_s), prompts.mid(0, i + 1));
        EXPECT_EQ(messagesOf(requests[i], u"assistant"_s), QStringList());
        EXPECT_EQ(requests[i].header("Current-Prompt"), prompts[i].toUtf8());
        EXPECT_EQ(requests[i].header("API-Key"), "sk-kept");
    }
    const QString history = Globals::ConversationHistory;
    EXPECT_TRUE(history.startsWith(u"You:    \rm1\r\rYou:    \rm2\r\rYou:    \rm3\r\rYou:    \rm4\r\r"_s))
        << history.toStdString();
    EXPECT_EQ(history.count(u"ChatGPT:"_s), 4);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(history.count(u"answer "_s + QString::number(i)), 1) << i;
    }
    EXPECT_EQ(takeMessages(), QStringList());
}

// Send, New Chat (Don't Save) and Send: each prompt goes once, and each answer lands with the conversation its
// Send was made in, whether the Sends waited for the step (the parameter) or the first answer merely came late.
class EarlyNewChatTest : public EarlyRequestsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EarlyNewChatTest, EachAnswerStaysWithItsConversation)
{
    const bool beforeStep = GetParam();
    if (!beforeStep) {
        runStartupStep();
        settings::apikey::readNow();
        ASSERT_TRUE(waitUntil([] { return settings::apikey::isKnown(); }));
    }
    m_fake.enqueue(ServicePaths::ChatProxy, answer("answer one", true));
    m_fake.enqueue(ServicePaths::ChatProxy, answer("answer two", true));

    send(u"e1"_s);
    const QString first = Globals::CurrentConversation;
    ASSERT_FALSE(first.isEmpty());
    if (!beforeStep) {
        ASSERT_TRUE(m_fake.waitForRequests(1));
    }
    Globals::NewChat();
    QTest::mouseClick(NewConversationDialog::instance().NewConvoDontSave, Qt::LeftButton);
    EXPECT_TRUE(Globals::ConversationHistory.isEmpty());
    send(u"f1"_s);
    if (beforeStep) {
        EXPECT_TRUE(m_fake.requests().isEmpty());
        runStartupStep();
    }
    ASSERT_TRUE(m_fake.waitForRequests(2));
    m_fake.releaseHeld();
    ASSERT_TRUE(requestsEnded());
    drainEvents();

    const auto& requests = m_fake.requests();
    ASSERT_EQ(requests.size(), 2);
    QStringList sent;
    QString answerOf[2]; // of e1, of f1: the replies went in the order the requests came
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const QStringList users = messagesOf(requests[i], u"user"_s);
        ASSERT_EQ(users.size(), 1);
        sent.append(users.front());
        answerOf[users.front() == u"e1"_s ? 0 : 1] = i == 0 ? u"answer one"_s : u"answer two"_s;
    }
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (QStringList{u"e1"_s, u"f1"_s}));

    const QString second = Globals::CurrentConversation;
    ASSERT_NE(second, first);
    EXPECT_EQ(conversationFile(first), u"You:    \re1\r\rChatGPT:    \r"_s + answerOf[0] + u"\r\r"_s);
    const QString current = u"You:    \rf1\r\rChatGPT:    \r"_s + answerOf[1] + u"\r\r"_s;
    EXPECT_EQ(conversationFile(second), current);
    EXPECT_EQ(Globals::ConversationHistory, current);
    EXPECT_EQ(Ui::Text(w->ConversationField), current);
    EXPECT_EQ(Globals::ConversationArray.size(), 2);

    // Each answer counted once, as its reply reported it, with nothing estimated besides.
    const usage::MonthUsage month =
        usage::readMonth(QString::fromLatin1(readFile(usage::usageFilePath())), usage::currentMonth());
    ASSERT_EQ(month.rows.size(), 1);
    EXPECT_EQ(month.rows[0].inputTokens, 200);
    EXPECT_EQ(month.rows[0].outputTokens, 14);
    EXPECT_EQ(takeMessages(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Sends, EarlyNewChatTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "BeforeTheStep" : "AnswerAfterNewChat";
                         });

// In a fresh home "Enter sends" has no value until the step gives it its default: Return sends all the same,
// and the line break a Return left in the prompt before adds no blank line.
TEST_F(EarlyRequestsTest, ReturnSendsBeforeTheStep)
{
    Globals::UseEnterAsSend.clear();
    Ui::SetText(w->ChatPromptInput, u"r1\r"_s);
    w->ChatPromptInput->moveCursor(QTextCursor::End);
    QTest::keyClick(w->ChatPromptInput, Qt::Key_Return);
    EXPECT_EQ(Ui::Text(w->ChatPromptInput), QString());
    EXPECT_EQ(Globals::ConversationHistory, u"You:    \rr1\r\r"_s);
    ASSERT_EQ(w->PendingChats.size(), 1);
    EXPECT_EQ(w->PendingChats.front().send.messages.entries, (QStringList{u"You:    \rr1\r\r"_s}));
}
