// The chunked decoder: random bytes decode without a fault, and any data chunked at random sizes (with
// extensions and trailers) decodes back to itself, however the encoded bytes are cut into pieces.
#include "webclient/core/ResponseReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        ChunkedDecoder decoder;
        QByteArray out;
        if (decoder.feed(input, out) > input.size() || out.size() > input.size())
            __builtin_trap();
    }
    if (size < 2)
        return 0;
    // The first bytes choose the chunk sizes and the feeding pieces; the rest is the data.
    const unsigned chunkStep = data[0] % 64 + 1;
    const unsigned feedStep = data[1] % 16 + 1;
    const QByteArrayView payload = input.sliced(2);
    QByteArray encoded;
    for (qsizetype at = 0; at < payload.size(); at += chunkStep) {
        const qsizetype n = std::min<qsizetype>(chunkStep, payload.size() - at);
        encoded += QByteArray::number(n, 16) + (n % 3 == 0 ? ";ext=1" : "") + "\r\n" +
                   payload.sliced(at, n).toByteArray() + "\r\n";
    }
    encoded += "0\r\nTrailer: x\r\n\r\n";
    ChunkedDecoder decoder;
    QByteArray out;
    for (qsizetype at = 0; at < encoded.size(); at += feedStep) {
        const QByteArrayView piece =
            QByteArrayView(encoded).sliced(at, std::min<qsizetype>(feedStep, encoded.size() - at));
        if (decoder.feed(piece, out) != piece.size())
            __builtin_trap();
    }
    if (decoder.state() != ChunkedDecoder::State::Done || out != payload)
        __builtin_trap();
    return 0;
}
