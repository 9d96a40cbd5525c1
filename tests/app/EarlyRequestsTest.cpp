#include "ChatStart.h"
#include "FakeKeychain.h"
#include "FakeServer.h"
#include "LiveRequests.h"
#include "OrvaneTest.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "imagegen/ImageGenerateWin.h"
#include "platform/widgets/Fields.h"
#include "platform/ModeTimer.h"
#include "platform/PngImage.h"
#include "platform/ServiceEndpoints.h"
#include "platform/ServicePaths.h"
#include "settings/ApiKey.h"
#include "settings/SettingsGlobals.h"
#include "usage/UsageGlobals.h"
#include "webclient/core/BasicHTTP.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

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
