#pragma once

#include "OrvaneTest.h"
#include "QuietMainWin.h"

#include "platform/BackgroundWrites.h"
#include "app/MainWin.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/core/ImageFiles.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/PngImage.h"
#include "settings/ApiKey.h"
#include "settings/SettingsGlobals.h"
#include "settings/core/DataFolders.h"
#include "state/Globals.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

using namespace Qt::Literals::StringLiterals;

// A PNG of one colour; quality 100 leaves it uncompressed, 0 packs it tightest.
inline QByteArray pngOf(QSize size, QColor colour, int quality = 100)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", quality);
    return bytes;
}

// A one-pixel PNG whose header claims `size` (checksum mended, so only the claim is wrong).
inline QByteArray pngClaiming(QSize size)
{
    QByteArray bytes = pngOf({1, 1}, Qt::red);
    const auto putBigEndian = [&bytes](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (24 - 8 * i));
    };
    putBigEndian(16, quint32(size.width()));
    putBigEndian(20, quint32(size.height()));
    quint32 crc = 0xffffffffu; // over the chunk's type and data
    for (qsizetype i = 12; i < 29; ++i) {
        crc ^= quint8(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    putBigEndian(29, ~crc);
    return bytes;
}

// Pictures are decoded behind the window: true once every one asked for has been handed back.
inline bool picturesDecoded()
{
    return waitUntil([] { return !PngImage::decoding(); });
}

inline void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(Files::writeAtomically(path, bytes).isEmpty());
}

// The image window over a fresh data folder and config file, the clock in March 2026.
class ImageWindowTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        ASSERT_TRUE(Globals::CreateAppDataDirectories());
        ASSERT_TRUE(Globals::CreateConfigFile());
        BackgroundWrites::settle(); // the new file is written behind the window
        quietMainWin();
        Globals::Language = u"English"_s;
        // As once the main window is up: the keyring has answered, and a Generate goes out at once.
        settings::apikey::readNow();
        ASSERT_TRUE(waitUntil([] { return settings::apikey::isKnown(); }));
    }

    static ImageGenerateWin& window() { return ImageGenerateWin::instance(); }
    static imagegen::ImageFiles files() { return {DataFolders::tempDataFolder()}; }

    void setQuotaLine(const QString& line)
    {
        QStringList lines = QString::fromUtf8(readFile(DataFolders::configFile())).split(u'\n');
        lines[3] = line;
        write(DataFolders::configFile(), lines.join(u'\n').toUtf8());
    }
    static QString quotaLine() { return QString::fromUtf8(readFile(DataFolders::configFile())).split(u'\n')[3]; }

    ScopedClock clock{QDateTime(QDate(2026, 3, 15), QTime(12, 0))};
    const QByteArray red = pngOf({64, 32}, Qt::red);
    const QByteArray blue = pngOf({32, 32}, Qt::blue);
};
