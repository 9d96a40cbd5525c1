#pragma once

#include <QString>

// Procedures of usage accounting.
namespace Globals {

// Recording (from a reply's usage headers, or estimated) into the month's usage file.
QString UsageHeaderValue(const QString& rawText, const QString& name);
void RecordAPIUsageFromHeaders(const QString& rawText);
void RecordAPIUsage(const QString& model, double inputTokens, double outputTokens, double images, double costMicroUSD,
                    const QString& sharedFlag);
qint64 EstimateTokenCount(const QString& text);
double EstimateTextCostMicroUSD(const QString& model, double inputTokens, double outputTokens);
void RecordEstimatedChatUsage(const QString& replyText);
void RecordEstimatedImageUsage(const QString& prompt);
void RecordImageGenerationUsage();

// The level on the main window's usage button.
QString UsageLevelFromTotals(double costMicroUSD, double tokens);
void UpdateUsageIndicator();
void TryStartupUsageCheck();

// The alert to the maker's proxy and the warning, once per level and month while the shared key pays.
void ReportUsageAlert(const QString& level, double costMicroUSD, double tokens, double images);
void NotifySharedUsageLevel(const QString& level);
bool UsageAlertAlreadyRecorded(const QString& level);
void FlushPendingUsageAlert();

// The usage window.
void ShowUsageDetails();
QString FormatTokenCount(double count);

} // namespace Globals

namespace usage {
// "YYYY-MM" of the local clock, and the usage file's path in the data folder.
QString currentMonth();
QString usageFilePath();
} // namespace usage
