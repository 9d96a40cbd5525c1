// The local service's reader of upstream answers against a hostile header block: one header line of 1, 8
// and 16 MB, and 100,000 interim replies, handed over in socket-sized pieces. The reader stops at its bounds,
// so the time should stay flat whatever the peer sends, a fraction of a millisecond.
#include "localservice/UpstreamRequest.h"

#include <benchmark/benchmark.h>

namespace {

using localservice::UpstreamReplyReader;

void readInPieces(benchmark::State& state, const QByteArray& reply)
{
    constexpr qsizetype PIECE = 256 * 1024;
    for (auto _ : state) {
        UpstreamReplyReader reader({});
        for (qsizetype at = 0; at < reply.size() && reader.state() != UpstreamReplyReader::State::Failed; at += PIECE)
            reader.feed(QByteArrayView(reply).sliced(at, std::min(PIECE, reply.size() - at)));
        if (reader.state() != UpstreamReplyReader::State::Failed)
            state.SkipWithError("the reply was not refused");
        benchmark::DoNotOptimize(reader.failure());
    }
}

void BM_OneHeaderLine(benchmark::State& state)
{
    const QByteArray reply = "HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(state.range(0) * 1024 * 1024, 'h') +
                             "\r\nContent-Length: 2\r\n\r\nok";
    readInPieces(state, reply);
}
BENCHMARK(BM_OneHeaderLine)->Arg(1)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_InterimReplies(benchmark::State& state)
{
    QByteArray reply;
    for (int64_t i = 0; i < state.range(0); ++i)
        reply += "HTTP/1.1 100 Continue\r\n\r\n";
    reply += "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    readInPieces(state, reply);
}
BENCHMARK(BM_InterimReplies)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
