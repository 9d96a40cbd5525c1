/*
 * Reads a small file whole, limited to MaxFileBytes, and hands usage text to readMonth.
 */
#include "usage/core/UsageFiles.h"

#include "platform/Files.h"

namespace usage {

std::optional<QString> readSmallFile(const QString& path, bool* exists)
{
    const Files::WholeFile file = Files::readWholeFile(path, MaxFileBytes);
    *exists = file.exists;
    if (!file.exists)
        return QString();
    // An existing file without bytes gives nullopt, which callers can tell apart from a missing
    // file's "".
    if (!file.bytes)
        return std::nullopt;
    return QString::fromUtf8(*file.bytes);
}

std::optional<MonthUsage> readUsageFile(const QString& path, const QString& month, bool* exists)
{
    const std::optional<QString> text = readSmallFile(path, exists);
    if (!text)
        return std::nullopt;
    return readMonth(*text, month);
}

} // namespace usage
