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

// Every line of the config file, or nothing when it can't be read.
std::optional<QStringList> configLines(const QString& path)
{
    const std::optional<QByteArray> bytes = LineFile::read(path);
    if (!bytes)
        return std::nullopt;
    LineReader reader(*bytes);
    QStringList lines;
    while (!reader.atEnd())
        lines.append(reader.readLine());
    return lines;
}

// Hands the config file with `count` in its quota line to the writer thread (a flush to disk can take seconds).
// The lines come from what the program last meant the file to say, queued or failed bytes included, so a
// write that failed on a full disk loses no spend: the newest count is written once there is room. False when
// there is no file to write into, or one that can't be read (never replaced by a few lines of our own).
bool storeImageGenTokenCount(int count, QObject* context = nullptr, std::function<void(bool)> stored = {})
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
    if (stored) {
        options.context = context;
        options.done = [stored = std::move(stored)](const QString& reason) { stored(reason.isEmpty()); };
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
    if (!storeImageGenTokenCount(count, context, std::move(stored)))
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
    storeImageGenTokenCount(left);
    const bool enable = ImageGenMaxTokens > 0 || imagegen::allowanceLifted();
    ImageGenerateWin& window = ImageGenerateWin::instance();
    window.GenerateImageButton->setEnabled(enable);
    window.ImagePrompt->setEnabled(enable);
}

} // namespace Globals
