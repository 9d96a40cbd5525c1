// The cost of appending one entry to a conversation, by the number of entries it already holds: an append
// writes only the new entry, so the times should stay flat from 10 to 5,000 entries.
#include "state/Globals.h"
#include "conversations/core/ConversationFiles.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString ENTRY = u"You:    \rA question of ordinary length, asked again and again.\r\r"_s;

void BM_AppendEntry(benchmark::State& state)
{
    QTemporaryDir prefs;
    Paths::setPreferencesFolderForTests(prefs.path());
    ScopedClock clock{QDateTime(QDate(2026, 12, 15), QTime(15, 30, 0))};
    Globals::ResetForTests();
    Globals::UserCharset = u"Western"_s;
    for (int64_t i = 0; i < state.range(0); ++i)
        conversations::appendConversationEntry(ENTRY);

    for (auto _ : state)
        conversations::appendConversationEntry(ENTRY);

    Paths::setPreferencesFolderForTests({});
}
BENCHMARK(BM_AppendEntry)->Arg(10)->Arg(1000)->Arg(5000);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
