// One whole exchange through the main window: the prompt in the prompt field, Return, the request to a
// loopback chat server, the answer decoded, appended and shown. Timed after 100, 1,000 and 2,000 earlier
// exchanges of 500-character answers, and after three answers of 1 MB against a fresh conversation. An
// exchange should cost the same however long the conversation already is: the ratios printed at the end
// should stay near 1.
#include "state/Globals.h"
#include "app/App.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "localservice/ScriptedServer.h"
#include "platform/widgets/Fields.h"
#include "platform/Keychain.h"
#include "platform/ModeTimer.h"
#include "platform/Paths.h"
#include "platform/ServiceEndpoints.h"
#include "platform/widgets/Window.h"
#include "settings/Preferences.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <map>
#include <optional>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray PROXY_PATH = ServicePaths::ChatProxy;
const QString QUESTION = u"Could you tell me a little more about that, please?"_s;

// A chat-completions document whose content is `length` characters of plain prose with a line break now and
// then.
QByteArray answerDocument(qsizetype length)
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

QString answerText(qsizetype length)
{
    QString text;
    const QString words = u"The answer goes on in ordinary words, sentence after sentence. "_s;
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

// The keyring holds no key; it answers on the next loop turn as the real one does.
class EmptyKeychain : public Keychain::Backend {
public:
    void start(Op, const QString&, const QString&, std::function<void(const Keychain::Result&)> finished) override
    {
        QTimer::singleShot(0, [finished] { finished({Keychain::Status::NotFound, {}, {}}); });
    }
};

// A main window set up as start-up leaves it, talking to a scripted server on 127.0.0.1.
class Chat {
public:
    Chat()
    {
        WindowRegistry::destroyAll();
        Globals::ResetForTests();
        settings::resetForTests();
        Paths::setPreferencesFolderForTests(m_prefs.path());
        Paths::setTemporaryFolderForTests(m_temp.path());
        Keychain::setBackendForTests(std::make_unique<EmptyKeychain>());
        m_server.listen();
        const QString base = m_server.url(u""_s, false);
        m_endpoints.emplace(ServiceEndpoints::forHosts(base, base));
        m_server.setFallback({.body = answerDocument(500)});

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

    ~Chat()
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

    // A conversation of `count` earlier exchanges, shown as a reopened conversation shows it.
    void load(qsizetype count)
    {
        const QString answer = answerText(500);
        QString transcript;
        for (qsizetype i = 0; i < count; ++i)
            transcript += u"You:    \r"_s + QUESTION + u"\r\rChatGPT:    \r"_s + answer + u"\r\r"_s;
        Globals::ConversationHistory = transcript;
        Globals::LoadMessages();
        Ui::SetText(MainWin::instance().ConversationField, Globals::ConversationHistory);
    }

    void answerNextWith(const QByteArray& document) { m_server.enqueue(PROXY_PATH, {.body = document}); }

    // Types the prompt, presses Return and waits until the answer is shown.
    bool exchange()
    {
        MainWin& main = MainWin::instance();
        Ui::SetText(main.ChatPromptInput, QUESTION);
        QTest::keyClick(main.ChatPromptInput, Qt::Key_Return);
        const qsizetype sent = Globals::ConversationHistory.size();
        QDeadlineTimer deadline(60'000);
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

void timeExchanges(benchmark::State& state, Chat& chat)
{
    // A few exchanges first: the conversation file is started and the caches are warm.
    for (int i = 0; i < 3; ++i) {
        if (!chat.exchange()) {
            state.SkipWithError("no answer");
            return;
        }
    }
    for (auto _ : state) {
        if (!chat.exchange()) {
            state.SkipWithError("no answer");
            return;
        }
    }
}

void BM_ExchangeAfter(benchmark::State& state)
{
    Chat chat;
    chat.load(state.range(0));
    timeExchanges(state, chat);
}
BENCHMARK(BM_ExchangeAfter)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(100)
    ->Repetitions(7)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_ExchangeFresh(benchmark::State& state)
{
    Chat chat;
    timeExchanges(state, chat);
}
BENCHMARK(BM_ExchangeFresh)->Iterations(100)->Repetitions(7)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ExchangeAfterThreeLongAnswers(benchmark::State& state)
{
    Chat chat;
    for (int i = 0; i < 3; ++i) {
        chat.answerNextWith(answerDocument(1'000'000));
        if (!chat.exchange()) {
            state.SkipWithError("no answer");
            return;
        }
    }
    timeExchanges(state, chat);
}
BENCHMARK(BM_ExchangeAfterThreeLongAnswers)
    ->Iterations(100)
    ->Repetitions(7)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Prints what the console shows, keeps each median, and ends with the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name + run.run_name.args] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        ratio("2,000 earlier exchanges / 100", "BM_ExchangeAfter100", "BM_ExchangeAfter2000");
        ratio("three 1 MB answers / fresh", "BM_ExchangeFresh", "BM_ExchangeAfterThreeLongAnswers");
    }

private:
    void ratio(const char* what, const std::string& base, const std::string& other)
    {
        if (medians.count(base) && medians.count(other) && medians[base] > 0)
            std::printf("ratio %s: %.2f (medians %.2f / %.2f ms)\n", what, medians[other] / medians[base],
                        medians[other], medians[base]);
    }

    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(u"Orvane"_s);
    App orvane;
    benchmark::Initialize(&argc, argv);
    {
        // The first exchanges of a run load fonts, plugins and the network stack: not part of any figure.
        Chat chat;
        for (int i = 0; i < 20; ++i)
            chat.exchange();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
