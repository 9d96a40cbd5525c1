#include "usage/core/UsageFiles.h"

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

} // namespace usage
