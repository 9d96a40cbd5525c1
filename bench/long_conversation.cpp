// One whole exchange through the main window: the prompt in the prompt field, Return, the request to a
// loopback chat server, the answer decoded, appended and shown. Timed after 100, 1,000 and 2,000 earlier
// exchanges of 500-character answers, and after three answers of 1 MB against a fresh conversation. An
// exchange should cost the same however long the conversation already is: the ratios printed at the end
// should stay near 1.
#include "MainWindowChat.h"

#include "app/App.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <map>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using bench::answerDocument;

const QString QUESTION = u"Could you tell me a little more about that, please?"_s;

QString answerText(qsizetype length)
{
    QString text;
    const QString words = u"The answer goes on in ordinary words, sentence after sentence. "_s;
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

// A main window as start-up leaves it; each exchange asks the same question.
class Chat : public bench::MainWindowChat {
public:
    Chat() : MainWindowChat(answerDocument(500)) {}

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

    bool exchange() { return MainWindowChat::exchange(QUESTION); }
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
