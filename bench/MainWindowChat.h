// A main window set up as start-up leaves it, talking to a scripted chat server on 127.0.0.1: shared by the
// benchmarks that drive whole exchanges.
#pragma once

#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "localservice/ScriptedServer.h"
#include "platform/Keychain.h"
#include "platform/ModeTimer.h"
#include "platform/Paths.h"
#include "platform/ServiceEndpoints.h"
#include "platform/ServicePaths.h"
#include "platform/widgets/Fields.h"
#include "platform/widgets/Window.h"
#include "settings/Preferences.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace bench {

inline const QByteArray PROXY_PATH = ServicePaths::ChatProxy;

// The keyring holds no key; it answers on the next loop turn as the real one does.
class EmptyKeychain : public Keychain::Backend {
public:
    void start(Op, const QString&, const QString&, std::function<void(const Keychain::Result&)> finished) override
    {
        QTimer::singleShot(0, [finished] { finished({Keychain::Status::NotFound, {}, {}}); });
    }
};

class MainWindowChat {
public:
    explicit MainWindowChat(const QByteArray& fallbackAnswer)
    {
        using namespace Qt::Literals::StringLiterals;
        WindowRegistry::destroyAll();
        Globals::ResetForTests();
        settings::resetForTests();
        Paths::setPreferencesFolderForTests(m_prefs.path());
        Paths::setTemporaryFolderForTests(m_temp.path());
        Keychain::setBackendForTests(std::make_unique<EmptyKeychain>());
        m_server.listen();
        const QString base = m_server.url(u""_s, false);
        m_endpoints.emplace(ServiceEndpoints::forHosts(base, base));
        m_server.setFallback({.body = fallbackAnswer});

        MainWin& main = MainWin::instance();
        main.UpdateCheckTimer->setMode(ModeTimer::Off);
        main.StartupTimer->setMode(ModeTimer::Off);
        using namespace Globals;
        Language = u"English"_s;
        UserPersonality = u"Default"_s;
        AIResponder = u"ChatGPT:"_s;
        InitialPrompt = u"You are a helpful assistant."_s;
        CurrentAiModel = u"gpt-5.6-luna"_s;
        MaxTokens = 1024;
        ContextMaxTokens = 4096;
        Temperature = u"0.7"_s;
        UserCharset = u"Western"_s;
        EnableSpeakResponse = u"False"_s;
        OverridePOST = u"False"_s;
        TrimConversation = u"True"_s;
        UseEnterAsSend = u"True"_s;
        CurrentHiddenProxyServer = ServiceEndpoints::chatProxy();
        main.SetSendEnabled(true);
    }

    ~MainWindowChat()
    {
        WindowRegistry::destroyAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        m_endpoints.reset();
        Keychain::setBackendForTests(nullptr);
        Paths::setPreferencesFolderForTests({});
        Paths::setTemporaryFolderForTests({});
        Globals::ResetForTests();
    }

    MainWindowChat(const MainWindowChat&) = delete;
    MainWindowChat& operator=(const MainWindowChat&) = delete;

    QString tempFolder() const { return m_temp.path(); }

    void answerNextWith(const QByteArray& document) { m_server.enqueue(PROXY_PATH, {.body = document}); }

    // Types the prompt, presses Return and waits until the answer is in the transcript.
    bool exchange(const QString& prompt, int timeoutMs = 60'000)
    {
        MainWin& main = MainWin::instance();
        Ui::SetText(main.ChatPromptInput, prompt);
        QTest::keyClick(main.ChatPromptInput, Qt::Key_Return);
        const qsizetype sent = Globals::ConversationHistory.size();
        QDeadlineTimer deadline(timeoutMs);
        while (!(Globals::ConversationHistory.size() > sent && Globals::RequestType == RequestKind::None)) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        }
        m_server.clearRequests();
        return true;
    }

private:
    QTemporaryDir m_prefs;
    QTemporaryDir m_temp;
    localservice::ScriptedServer m_server;
    std::optional<ServiceEndpoints::ScopedOverride> m_endpoints;
};

} // namespace bench
