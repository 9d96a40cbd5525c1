#include "TransportFixture.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "chat/RequestSockets.h"
#include "imagegen/ImageGenerateWin.h"
#include "platform/Fields.h"
#include "platform/ModeTimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
QList<RequestSocket*> liveRequests()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return QCoreApplication::instance()->findChildren<RequestSocket*>(Qt::FindDirectChildrenOnly);
}
} // namespace

void TransportTest::SetUp()
{
    OrvaneTest::SetUp();
    // The main window's first opening reads the preferences: the settings below come after it. Its start-up
    // chain is held: the tests make their requests themselves.
    MainWin& main = MainWin::instance();
    main.UpdateCheckTimer->setMode(ModeTimer::Off);
    main.StartupTimer->setMode(ModeTimer::Off);
    using namespace Globals;
    Language = u"English"_s;
    UserPersonality = u"Default"_s;
    AIResponder = u"ChatGPT:"_s;
    InitialPrompt = u"You are a helpful assistant.\nAnswer \"briefly\"."_s;
    CurrentAiModel = u"gpt-5.6-luna"_s;
    MaxTokens = 1024;
    ContextMaxTokens = 4096;
    Temperature = u"0.7"_s;
    UserCharset = u"Western"_s;
    CurrentTheme = u"Light"_s;
    EnableSpeakResponse = u"False"_s;
    OverridePOST = u"False"_s;
    TrimConversation = u"False"_s;
    CurrentHiddenUserEmail = u"null"_s;
    UsageLevelPublic = u"Low"_s;
    CurrentHiddenProxyServer = ServiceEndpoints::chatProxy();
}

void TransportTest::TearDown()
{
    m_endpoints.reset();
    OrvaneTest::TearDown();
}

void TransportTest::useMakerServer(const FakeServer& fake) { useMakerServer(fake.url(u""_s, false)); }

void TransportTest::useMakerServer(const QString& base)
{
    m_endpoints.reset();
    m_endpoints.emplace(ServiceEndpoints::forHosts(base, base));
    Globals::CurrentHiddenProxyServer = ServiceEndpoints::chatProxy();
}

void TransportTest::sendPrompt(const QString& text)
{
    MainWin& main = MainWin::instance();
    Ui::SetText(main.ChatPromptInput, text);
    main.SetSendEnabled(true); // at start-up the notice file's parse releases it
    QTest::mouseClick(main.SendButton, Qt::LeftButton);
}

bool TransportTest::waitForRequestsToEnd(int timeoutMs)
{
    return waitUntil([] { return liveRequests().isEmpty(); }, timeoutMs);
}

QString TransportTest::mainStatus() const { return MainWin::instance().Status->text(); }

QString TransportTest::imageStatus() const { return ImageGenerateWin::instance().ImageGenerationStatus->text(); }
