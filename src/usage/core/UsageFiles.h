#pragma once

#include "usage/core/UsageFigures.h"

#include <QString>

#include <optional>

// The usage file and the alerts file on disk: small files, read whole and rewritten atomically.
namespace usage {

// Neither file is ever near this; a larger one was not written by the program and is left alone.
inline constexpr qint64 MaxFileBytes = 1024 * 1024;

// The text of a small file: "" when it doesn't exist (`exists` false), nothing when it exists but can't be
// read whole.
std::optional<QString> readSmallFile(const QString& path, bool* exists);

// The usage file at `path` as read for `month` (see readMonth); empty when it doesn't exist (`exists`
// false), nothing when it exists but can't be read whole. Every reader of the usage file goes through here.
std::optional<MonthUsage> readUsageFile(const QString& path, const QString& month, bool* exists);

enum class RecordResult {
    Written,    // in memory now, and on its way to disk
    Unreadable, // the file is there but couldn't be read: left as it was
};

} // namespace usage
