// The local service's JSON reader by the number of members in one object: each member is read once, so
// the time per member should stay flat from 100 to 10,000 members (the most an object may hold).
#include "localservice/Json.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ObjectMembers(benchmark::State& state)
{
    QByteArray text = "{\"role\":\"user\"";
    for (int64_t i = 1; i < state.range(0); ++i)
        text += ",\"m" + QByteArray::number(i) + "\":0";
    text += ",\"content\":\"hello\"}";
    for (auto _ : state) {
        auto value = localservice::json::parse(text, nullptr);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ObjectMembers)->Arg(100)->Arg(1000)->Arg(9999);

} // namespace

BENCHMARK_MAIN();
