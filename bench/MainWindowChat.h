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

// A chat-completions document whose content is `length` characters of plain prose with a line break now and
// then.
inline QByteArray answerDocument(qsizetype length)
{
    QByteArray text;
    text.reserve(length + 64);
    const QByteArray words = "The answer goes on in ordinary words, sentence after sentence. ";
    while (text.size() < length) {
        text += words;
        if (text.size() % 640 < words.size())
            text += "\\n";
    }
    text.truncate(length);
    if (text.endsWith('\\'))
        text.chop(1); // half an escape would swallow the closing quote
    return R"({"id":"c1","object":"chat.completion","choices":[{"index":0,"message":{"role":"assistant","content": ")" +
           text + R"("},"finish_reason":"stop"}]})";
}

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
    // Where a client of its own may ask the same server: it answers as it answers the program.
    QString chatUrl() const { return m_server.url(QString::fromLatin1(PROXY_PATH), false); }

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
