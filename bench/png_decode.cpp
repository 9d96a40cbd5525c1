// The program's picture reader on the pictures that used to hold up the image window: a small picture
// carrying 200 compressed text chunks of 7.9 MB each (1.5 MB on the wire), and the largest picture allowed
// (8192 x 4096, 16 bits a channel). The first should take milliseconds and next to no memory; the second is
// decoded behind the window, so its time is what the user waits for the picture, not a frozen window.
// Each benchmark reports the growth of the process's peak memory while it ran: run one at a time
// (--benchmark_filter) for that figure to be its own.
#include "imagegen/core/ImageFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <sys/resource.h>

namespace {

QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, Qt::Uninitialized);
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
    return out + body + crc;
}

QByteArray deflated(const QByteArray& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 9);
    out.truncate(qsizetype(size));
    return out;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

qint64 peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void decode(benchmark::State& state, const QByteArray& bytes)
{
    const qint64 before = peakKiB();
    for (auto _ : state) {
        const QImage picture = imagegen::readPicture(bytes);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["input_MB"] = double(bytes.size()) / (1024 * 1024);
    state.counters["peak_growth_MB"] = double(peakKiB() - before) / 1024;
}

void BM_TextChunks(benchmark::State& state)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    const QByteArray plain = png(image);
    const QByteArray text = QByteArray("Comment\0\0", 9) + deflated(QByteArray(7'900'000, 'x'));
    QByteArray chunks;
    for (int i = 0; i < 200; ++i)
        chunks += chunk("zTXt", text);
    const qsizetype afterHeader = 8 + 25;
    decode(state, plain.left(afterHeader) + chunks + plain.mid(afterHeader));
}
BENCHMARK(BM_TextChunks)->Unit(benchmark::kMillisecond);

void BM_LargestPicture(benchmark::State& state)
{
    QByteArray bytes;
    {
        QImage image(8192, 4096, QImage::Format_RGBA64);
        image.fill(QColor(20, 120, 200));
        bytes = png(image);
    }
    decode(state, bytes);
}
BENCHMARK(BM_LargestPicture)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
