#pragma once

#include "usage/core/UsageFiles.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The usage file as this run keeps it: read from disk once, then held in memory, so recording an answer and
// showing the level read nothing; every change is written back whole (atomically, in order) by the writer
// thread, never on the way from a request to its answer shown. The file is read again only when something
// else changed it on disk.
namespace usage {

// The file as readUsageFile reads it for `month`, from the copy in memory: empty when it doesn't exist
// (`exists` false), nothing when it exists but can't be read whole.
std::optional<MonthUsage> usageFileMonth(const QString& path, const QString& month, bool* exists);

// Adds one record to the month's file at `path` (see addRecord). Unreadable: the file is there but couldn't
// be read, and is left as it was. Otherwise the record is in memory at once and on disk soon after (a write
// that fails leaves the old copy; the next change writes everything again).
RecordResult recordUsage(const QString& path, const QString& month, const QString& model, double inputTokens,
                         double outputTokens, double images, double costMicroUSD, const QString& sharedFlag);

// Starts the month afresh: the file of another month is replaced by an empty one of `month`.
void startMonth(const QString& path, const QString& month);

} // namespace usage
