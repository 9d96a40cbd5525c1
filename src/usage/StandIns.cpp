// Usage procedures the rest of the program calls, in their least form until the real ones come.
#include "app/CallLog.h"
#include "usage/UsageGlobals.h"

namespace Globals {

void FlushPendingUsageAlert() { CallLog::record(QStringLiteral("FlushPendingUsageAlert")); }

void RecordAPIUsage(const QString&, double, double, double, double, const QString&)
{
    CallLog::record(QStringLiteral("RecordAPIUsage"));
}

void RecordEstimatedChatUsage(const QString&) { CallLog::record(QStringLiteral("RecordEstimatedChatUsage")); }

void ReportUsageAlert(const QString&, double, double, double) { CallLog::record(QStringLiteral("ReportUsageAlert")); }

void ShowUsageDetails() { CallLog::record(QStringLiteral("ShowUsageDetails")); }

void TryStartupUsageCheck() { CallLog::record(QStringLiteral("TryStartupUsageCheck")); }

void UpdateUsageIndicator() { CallLog::record(QStringLiteral("UpdateUsageIndicator")); }

} // namespace Globals
