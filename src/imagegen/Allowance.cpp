// The monthly image allowance in the config file's quota line.
#include "imagegen/core/Allowance.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "platform/BackgroundWrites.h"
#include "platform/Files.h"
#include "settings/SettingsGlobals.h"
#include "settings/core/SettingsCoreGlobals.h"
#include "settings/core/DataFolders.h"
#include "settings/core/LineFile.h"
#include "state/Globals.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList linesOf(const QByteArray& bytes)
{
    LineReader reader(bytes);
    QStringList lines;
    while (!reader.atEnd())
        lines.append(reader.readLine());
    return lines;
}

// Every line of the config file, or nothing when it can't be read.
std::optional<QStringList> configLines(const QString& path)
{
    const std::optional<QByteArray> bytes = LineFile::read(path);
    if (!bytes)
        return std::nullopt;
    return linesOf(*bytes);
}

// The quota line a change makes of the line a file holds now (trimmed).
using QuotaChange = std::function<QString(const QString& lineNow)>;

// One image fewer than the file counts now.
QuotaChange spendOne(const QString& month)
{
    return [month](const QString& lineNow) { return imagegen::quotaLine(imagegen::imagesLeft(lineNow) - 1, month); };
}

// `count` for the month, unless the file counts that month already: then it was renewed by someone else, who
// may have spent from it since.
QuotaChange countForMonth(int count, const QString& month)
{
    return [count, month](const QString& lineNow) {
        const imagegen::QuotaLine quota = imagegen::readQuotaLine(lineNow);
        if (quota.hasMonth && imagegen::monthNumber(quota.month) == imagegen::monthNumber(month))
            return lineNow;
        return imagegen::quotaLine(count, month);
    };
}

// Hands the config file with `count` in its quota line to the writer thread (a flush to disk can take seconds).
// The lines come from what the program last meant the file to say, queued or failed bytes included, so a
// write that failed on a full disk loses no spend: the newest count is written once there is room, and over a
// file another instance changed meanwhile `change` is made again to its quota line. A write whose outcome
// `stored` is told is not kept when it fails: it was told it failed. False when there is no file to write into,
// or one that can't be read (never replaced by a few lines of our own).
bool storeImageGenTokenCount(int count, QuotaChange change, QObject* context = nullptr,
                             std::function<void(bool)> stored = {})
{
    const QString line = imagegen::quotaLine(std::clamp(count, 0, imagegen::MONTHLY_IMAGES), imagegen::currentMonth());
    const QString path = DataFolders::configFile();
    if (!Files::makePrivateFolder(DataFolders::appDataFolder()).isEmpty())
        return false;
    if (!LineFile::exists(path))
        Globals::CreateConfigFile();
    const std::optional<QStringList> lines = configLines(path);
    if (!lines)
        return false;
    BackgroundWrites::WriteOptions options;
    options.type = "pref";
    options.creator = "BRWK";
    options.rebase = [change = std::move(change)](const std::optional<QByteArray>& now) {
        const QStringList linesNow = linesOf(now ? *now : DataFolders::newConfigContents());
        const QString lineNow = linesNow.value(imagegen::QUOTA_LINE - 1).trimmed();
        return LineFile::join(imagegen::withQuotaLine(linesNow, change(lineNow)));
    };
    if (stored) {
        options.context = context;
        options.done = [stored = std::move(stored)](const QString& reason) { stored(reason.isEmpty()); };
        options.keepIfFailed = false;
    }
    BackgroundWrites::writeFile(path, LineFile::join(imagegen::withQuotaLine(*lines, line)), std::move(options));
    return true;
}

} // namespace

namespace Globals {

int GetImageGenTokens()
{
    int count = 0;
    if (const std::optional<QByteArray> bytes = LineFile::read(DataFolders::configFile())) {
        LineReader reader(*bytes);
        count = imagegen::imagesLeft(ReadFileByLine(reader, imagegen::QUOTA_LINE).trimmed());
    }
    ImageGenMaxTokens = count;
    return count;
}

bool SetImageGenTokenCount(int count, QObject* context, std::function<void(bool stored)> stored)
{
    count = std::clamp(count, 0, imagegen::MONTHLY_IMAGES);
    const QString month = imagegen::currentMonth();
    // A count whose storing is told (the reset) stands whatever the file counts by then, as the user is told;
    // the month's renewal leaves a month someone else has counted already.
    QuotaChange change = stored
                             ? QuotaChange([line = imagegen::quotaLine(count, month)](const QString&) { return line; })
                             : countForMonth(count, month);
    if (!storeImageGenTokenCount(count, std::move(change), context, std::move(stored)))
        return false;
    ImageGenMaxTokens = count;
    return true;
}

void UpdateImageGenTokens()
{
    if (ImageGenMaxTokens < 1)
        GetImageGenTokens();
    if (ImageGenMaxTokens < 1)
        return;
    const int left = ImageGenMaxTokens - 1;
    // The count in memory drops at once, even when the file can't take it; the file follows.
    ImageGenMaxTokens = left;
    storeImageGenTokenCount(left, spendOne(imagegen::currentMonth()));
    const bool enable = ImageGenMaxTokens > 0 || imagegen::allowanceLifted();
    ImageGenerateWin& window = ImageGenerateWin::instance();
    window.GenerateImageButton->setEnabled(enable);
    window.ImagePrompt->setEnabled(enable);
}

} // namespace Globals
