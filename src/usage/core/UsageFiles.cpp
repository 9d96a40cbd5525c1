#include "usage/core/UsageFiles.h"

#include "platform/Files.h"
#include "usage/core/UsageFigures.h"

#include <QFile>

namespace usage {

std::optional<QString> readSmallFile(const QString& path, bool* exists)
{
    QFile file(path);
    *exists = file.exists();
    if (!*exists)
        return QString();
    if (file.size() > MaxFileBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.read(MaxFileBytes + 1);
    if (data.size() > MaxFileBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromUtf8(data);
}

std::optional<MonthUsage> readUsageFile(const QString& path, const QString& month, bool* exists)
{
    const std::optional<QString> text = readSmallFile(path, exists);
    if (!text)
        return std::nullopt;
    return readMonth(*text, month);
}

RecordResult recordInFile(const QString& path, const QString& month, const QString& model, double inputTokens,
                          double outputTokens, double images, double costMicroUSD, const QString& sharedFlag)
{
    bool exists = false;
    std::optional<MonthUsage> usage = readUsageFile(path, month, &exists);
    // The month's earlier totals are out of reach: this record is lost rather than written over them.
    if (!usage)
        return RecordResult::Unreadable;
    addRecord(*usage, model, inputTokens, outputTokens, images, costMicroUSD, sharedFlag);
    if (!Files::writeAtomically(path, fileText(month, *usage)).isEmpty())
        return RecordResult::WriteFailed;
    Files::setInvisible(path, true);
    return RecordResult::Written;
}

} // namespace usage
