// The cost of filling the conversations list, by the number of stored conversations: one walk of the folder,
// a bounded sort and one page of rows, whatever the count.
#include "state/Globals.h"
#include "conversations/core/ConversationFiles.h"
#include "conversations/core/ConversationList.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Stores state.range(0) conversations, each with a preview of the same name, in a fresh
// preferences folder, then times one call of storedConversationsPage per iteration.
void BM_FillConversationList(benchmark::State& state)
{
    QTemporaryDir prefs;
    Paths::setPreferencesFolderForTests(prefs.path());
    Globals::ResetForTests();
    Files::makePrivateFolder(conversations::conversationsFolder());
    Files::makePrivateFolder(conversations::previewsFolder());
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    for (int64_t i = 0; i < state.range(0); ++i) {
        // Names are timestamps 37 seconds apart, so each index gets its own: index 2 is 74 seconds
        // in, giving 01-01-2026_00+01+14.
        const QString name = start.addSecs(i * 37).toString(u"dd-MM-yyyy_HH+mm+ss"_s);
        QFile conversation(conversations::conversationsFolder() + u'/' + name);
        // A file that cannot be opened is skipped without notice, so fewer conversations than the
        // argument may be stored.
        if (conversation.open(QIODevice::WriteOnly))
            conversation.write("You:    \rA question of ordinary length\r\r");
        QFile preview(conversations::previewsFolder() + u'/' + name);
        if (preview.open(QIODevice::WriteOnly))
            preview.write("You: \rA question of ordinary\n");
    }

    qsizetype rows = 0;
    for (auto _ : state) {
        rows = conversations::storedConversationsPage({}).rows.size();
        benchmark::DoNotOptimize(rows);
    }
    // rows keeps the count from the last timed call and is reported beside the times.
    state.counters["rows"] = double(rows);
    // The folder override is cleared before prefs goes out of scope and removes its folder.
    Paths::setPreferencesFolderForTests({});
}
BENCHMARK(BM_FillConversationList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
