/*
 * Gives each transport test a main window ready to chat, with the chat globals set to fixed
 * values. Tests call useMakerServer to send the maker's service addresses to a fake server, then
 * sendPrompt, then waitForRequestsToEnd before reading requests, globals or status text. The
 * endpoint override is held in an optional so that TearDown can drop it before the base fixture's
 * own teardown runs.
 */
#include "TransportFixture.h"

#include "ChatStart.h"
#include "LiveRequests.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "imagegen/ImageGenerateWin.h"
#include "platform/widgets/Fields.h"
#include "platform/ModeTimer.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

void TransportTest::SetUp()
{
    OrvaneTest::SetUp();
    chatReadyMainWin();
    using namespace Globals;
    UserPersonality = u"Default"_s;
    InitialPrompt = u"You are a helpful assistant.\nAnswer \"briefly\"."_s;
    Temperature = u"0.7"_s;
    CurrentTheme = u"Light"_s;
    EnableSpeakResponse = u"False"_s;
    CurrentHiddenUserEmail = u"null"_s;
    UsageLevelPublic = u"Low"_s;
    // The hidden proxy address is read from the service endpoints, so it must be read again
    // whenever the override changes, as useMakerServer does.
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
    // The wait succeeds only once no request object is left in liveRequests().
    return waitUntil([] { return liveRequests().isEmpty(); }, timeoutMs);
}

QString TransportTest::mainStatus() const { return MainWin::instance().Status->text(); }

QString TransportTest::imageStatus() const { return ImageGenerateWin::instance().ImageGenerationStatus->text(); }
