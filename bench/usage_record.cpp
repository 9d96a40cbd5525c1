// The cost of recording one answer's usage by the number of answers the month already holds: a record
// changes the month's copy in memory (at most 21 rows) and hands the whole file to the writer thread, and
// the indicator reads the totals from memory, so the times should stay flat from 10 to 10,000 answers.
#include "usage/core/UsageFigures.h"
#include "platform/BackgroundWrites.h"
#include "usage/core/UsageFileCopy.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString MONTH = u"2026-12"_s;
const QString MODELS[] = {u"gpt-5.6-luna"_s, u"gpt-5.4-mini"_s, u"gpt-5"_s, u"gpt-image-2.5-flare"_s};

// One answer: the record, then the indicator's read of the month's totals.
void recordOne(const QString& path, int64_t i)
{
    usage::recordUsage(path, MONTH, MODELS[i % 4], 1200, 300, i % 4 == 3 ? 1 : 0, 900, u"1"_s);
    bool exists = false;
    const std::optional<usage::MonthUsage> read = usage::usageFileMonth(path, MONTH, &exists);
    benchmark::DoNotOptimize(usage::totalsOf(read.value_or(usage::MonthUsage())).tokens());
}

void BM_RecordUsage(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"usage"_s);
    int64_t i = 0;
    for (; i < state.range(0); ++i)
        recordOne(path, i);

    for (auto _ : state)
        recordOne(path, i++);
    BackgroundWrites::settle();
}
BENCHMARK(BM_RecordUsage)->Arg(10)->Arg(1000)->Arg(10000);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
