// Usage procedures the rest of the program calls, in their least form until the real ones come.
#include "state/StandInHook.h"
#include "usage/UsageGlobals.h"

using namespace Qt::Literals::StringLiterals;

namespace Globals {

void FlushPendingUsageAlert() { StandInHook::called(u"FlushPendingUsageAlert"_s); }

void RecordAPIUsage(const QString&, double, double, double, double, const QString&)
{
    StandInHook::called(u"RecordAPIUsage"_s);
}

void RecordEstimatedChatUsage(const QString&) { StandInHook::called(u"RecordEstimatedChatUsage"_s); }

void ReportUsageAlert(const QString&, double, double, double) { StandInHook::called(u"ReportUsageAlert"_s); }

void ShowUsageDetails() { StandInHook::called(u"ShowUsageDetails"_s); }

void TryStartupUsageCheck() { StandInHook::called(u"TryStartupUsageCheck"_s); }

void UpdateUsageIndicator() { StandInHook::called(u"UpdateUsageIndicator"_s); }

} // namespace Globals
