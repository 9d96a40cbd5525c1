// Usage procedures the rest of the program calls, in their least form until the real ones come.
#include "state/StandInHook.h"
#include "usage/UsageGlobals.h"

namespace Globals {

void FlushPendingUsageAlert() { StandInHook::called(QStringLiteral("FlushPendingUsageAlert")); }

void RecordAPIUsage(const QString&, double, double, double, double, const QString&)
{
    StandInHook::called(QStringLiteral("RecordAPIUsage"));
}

void RecordEstimatedChatUsage(const QString&) { StandInHook::called(QStringLiteral("RecordEstimatedChatUsage")); }

void ReportUsageAlert(const QString&, double, double, double) { StandInHook::called(QStringLiteral("ReportUsageAlert")); }

void ShowUsageDetails() { StandInHook::called(QStringLiteral("ShowUsageDetails")); }

void TryStartupUsageCheck() { StandInHook::called(QStringLiteral("TryStartupUsageCheck")); }

void UpdateUsageIndicator() { StandInHook::called(QStringLiteral("UpdateUsageIndicator")); }

} // namespace Globals
