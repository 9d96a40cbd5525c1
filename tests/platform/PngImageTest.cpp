// PNG pictures decoded without Qt's image plugins: the same pixels as Qt's reader gives, whatever the PNG's
// colour type, and nothing but a null picture for damaged input or a size no picture of ours has.
#include "OrvaneTest.h"

#include "platform/PngImage.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QImage sample(QImage::Format format)
{
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 36, y * 60, (x + y) * 20, x == 0 ? 0 : 255 - y * 30));
    return image.convertToFormat(format);
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

quint32 crc32Of(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG chunk with its length and check sum.
QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type) + data;
    out += body;
    QByteArray crc(4, Qt::Uninitialized);
    qToBigEndian(crc32Of(body), crc.data());
    return out + crc;
}

} // namespace

TEST(PngImage, DecodesEveryColourTypeAsQtDoes)
{
    const struct {
        const char* what;
        QImage::Format format;
    } formats[] = {
        {"RGBA", QImage::Format_ARGB32},
        {"RGB", QImage::Format_RGB32},
        {"palette", QImage::Format_Indexed8},
        {"grey", QImage::Format_Grayscale8},
        {"16-bit grey", QImage::Format_Grayscale16},
        {"16-bit RGBA", QImage::Format_RGBA64},
        {"one bit", QImage::Format_Mono},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.what);
        const QByteArray bytes = png(sample(f.format));
        QImage qt;
        ASSERT_TRUE(qt.loadFromData(bytes, "PNG"));
        qt = qt.convertToFormat(QImage::Format_ARGB32);
        const QImage ours = PngImage::decode(bytes);
        ASSERT_EQ(ours.format(), QImage::Format_ARGB32);
        ASSERT_EQ(ours.size(), qt.size());
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x) {
                const QRgb a = ours.pixel(x, y), b = qt.pixel(x, y);
                // Sixteen bits come down to eight by truncation here and by rounding in Qt.
                EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                              std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b)),
                          4)
                    << x << "," << y << ": " << std::hex << a << " vs " << b;
            }
    }
}

TEST(PngImage, RefusesWhatIsNoWholePicture)
{
    const QByteArray good = png(sample(QImage::Format_ARGB32));
    const QByteArray signature = good.left(8);
    // A header that claims a picture of 65535 x 65535 (16 GiB of pixels), then nothing.
    QByteArray header(13, 0);
    qToBigEndian(quint32(65535), header.data());
    qToBigEndian(quint32(65535), header.data() + 4);
    header[8] = 8; // bits
    header[9] = 6; // RGBA
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"not a PNG", "GIF89a......"},
        {"the signature alone", signature},
        {"cut short", good.left(good.size() - 20)},
        {"without its end chunk", good.left(good.size() - 12)},
        {"garbage after the signature", signature + QByteArray(200, 'x')},
        {"a header too large to allocate", signature + chunk("IHDR", header) + chunk("IEND", {})},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(PngImage::decode(c.bytes).isNull()) << c.what;
    EXPECT_TRUE(PngImage::decode(good, 7 * 5 * 4 - 1).isNull()) << "over the caller's limit";
    EXPECT_FALSE(PngImage::decode(good, 7 * 5 * 4).isNull());
    EXPECT_TRUE(PngImage::decode(good, PngImage::MaxPixelBytes, 6).isNull()) << "a side over the caller's limit";
    EXPECT_FALSE(PngImage::decode(good, PngImage::MaxPixelBytes, 7).isNull());
    EXPECT_TRUE(PngImage::load(u"/nonexistent/picture.png"_s).isNull());
}

// The chunks around the pixels are skipped, not read: text that would inflate to megabytes, a colour
// profile, an unknown chunk, before the pixels and after them, and the picture comes out as without them.
TEST(PngImage, SkipsTheChunksItDoesNotUse)
{
    const QByteArray plain = png(sample(QImage::Format_ARGB32));
    // One megabyte of zeros as a zlib stream of about a kilobyte (qCompress puts the length before it).
    const QByteArray packed = qCompress(QByteArray(1024 * 1024, 0), 9).mid(4);
    const QByteArray keyword("Comment\0\0", 9); // keyword, its end, compression method 0
    QByteArray before;
    for (int i = 0; i < 50; ++i)
        before += chunk("zTXt", keyword + packed);
    before += chunk("iTXt", QByteArray("Text\0\1\0\0\0", 9) + packed);
    before += chunk("iCCP", keyword + packed);
    before += chunk("tEXt", QByteArray("Title\0", 6) + QByteArray(5000, 'x'));
    before += chunk("vpAg", QByteArray(9, 0));
    const qsizetype afterHeader = 8 + 25; // the signature and IHDR
    const qsizetype endChunk = plain.size() - 12;
    const QByteArray dressed = plain.left(afterHeader) + before + plain.mid(afterHeader, endChunk - afterHeader) +
                               chunk("zTXt", keyword + packed) + plain.right(12);

    const QImage expected = PngImage::decode(plain);
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(PngImage::decode(dressed), expected);
}

// Decoding behind the window hands each picture back on the event loop in the order asked, and only while
// the asker lives.
TEST(PngImage, DecodesLaterInOrderWhileTheContextLives)
{
    const QByteArray bytes = png(sample(QImage::Format_ARGB32));
    QObject kept;
    auto* gone = new QObject;
    QStringList answers;
    const auto ask = [&](QObject* context, const QByteArray& picture, const QString& name) {
        PngImage::decodeLater(
            [picture] { return PngImage::decode(picture); }, context,
            [&answers, name](const QImage& image) { answers << name + u" "_s + QString::number(image.width()); });
    };
    ask(&kept, bytes, u"first"_s);
    ask(gone, bytes, u"gone"_s);
    ask(&kept, "not a picture", u"refused"_s);
    ask(&kept, bytes, u"last"_s);
    delete gone;
    EXPECT_TRUE(answers.isEmpty()) << "answers come on the event loop";
    ASSERT_TRUE(waitUntil([] { return !PngImage::decoding(); }));
    EXPECT_EQ(answers, (QStringList{u"first 7"_s, u"refused 0"_s, u"last 7"_s}));
}
