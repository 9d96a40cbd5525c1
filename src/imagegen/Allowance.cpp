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
#include <QFile>
#include <QFileInfo>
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

// Writes the count behind the window, as SetImageGenTokenCount writes it: the spend of an image is on the way
// from the reply to the picture shown, and a flush to disk takes milliseconds. Only the writer writes the file
// from here, reading it when its turn comes, so the newest count queued is the one that stays, even when an
// earlier write failed.
void storeImageGenTokenCountLater(int count)
{
    const QString line = imagegen::quotaLine(std::clamp(count, 0, imagegen::MONTHLY_IMAGES), imagegen::currentMonth());
    const QString folder = DataFolders::appDataFolder();
    const QString path = DataFolders::configFile();
    if (!Files::makePrivateFolder(folder).isEmpty())
        return;
    if (!QFileInfo::exists(path) && !BackgroundWrites::pending(path))
        Globals::CreateConfigFile();
    BackgroundWrites::run({path}, [path, folder, line] {
        // A file that can't be read is never replaced by a few lines of our own.
        const auto lines = QFileInfo::exists(path) ? configLines(path) : std::nullopt;
        if (!lines)
            return QString();
        const QString reason = Files::writeAtomically(path, LineFile::join(imagegen::withQuotaLine(*lines, line)));
        if (reason.isEmpty()) {
            Files::setTypeAndCreator(path, "pref", "BRWK");
            return reason;
        }
        // The line alone, as a second try (the whole file could not be replaced).
        return LineFile::rewriteLine(path, folder, line, imagegen::QUOTA_LINE).isEmpty() ? QString() : reason;
    });
}

} // namespace

namespace Globals {

int GetImageGenTokens()
{
    BackgroundWrites::settle(DataFolders::configFile());
    int count = 0;
    if (const std::optional<QByteArray> bytes = LineFile::read(DataFolders::configFile())) {
        LineReader reader(*bytes);
        count = imagegen::imagesLeft(ReadFileByLine(reader, imagegen::QUOTA_LINE).trimmed());
    }
    ImageGenMaxTokens = count;
    return count;
}

bool SetImageGenTokenCount(int count)
{
    count = std::clamp(count, 0, imagegen::MONTHLY_IMAGES);
    const QString line = imagegen::quotaLine(count, imagegen::currentMonth());
    const QString folder = DataFolders::appDataFolder();
    const QString path = DataFolders::configFile();
    BackgroundWrites::settle(path);
    if (!Files::makePrivateFolder(folder).isEmpty())
        return false;
    if (!QFileInfo::exists(path))
        CreateConfigFile();
    if (!QFileInfo::exists(path))
        return false;

    // A file that can't be read is never replaced by a few lines of our own.
    if (const auto lines = configLines(path)) {
        const QString error = Files::writeAtomically(path, LineFile::join(imagegen::withQuotaLine(*lines, line)));
        if (error.isEmpty())
            Files::setTypeAndCreator(path, "pref", "BRWK");
    }
    ImageGenMaxTokens = count;
    int readBack = GetImageGenTokens();
    if (readBack != count && QFileInfo::exists(path)) {
        WriteToFileByLine(path, folder, line, imagegen::QUOTA_LINE);
        readBack = GetImageGenTokens();
    }
    ImageGenMaxTokens = readBack;
    return readBack == count;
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
    storeImageGenTokenCountLater(left);
    const bool enable = ImageGenMaxTokens > 0 || imagegen::allowanceLifted();
    ImageGenerateWin& window = ImageGenerateWin::instance();
    window.GenerateImageButton->setEnabled(enable);
    window.ImagePrompt->setEnabled(enable);
}

} // namespace Globals
