#pragma once

#include "OrvaneTest.h"

#include "app/MainWin.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/core/ImageFiles.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/ModeTimer.h"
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
        MainWin& main = MainWin::instance();
        main.UpdateCheckTimer->setMode(ModeTimer::Off);
        main.StartupTimer->setMode(ModeTimer::Off);
        Globals::Language = u"English"_s;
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
