#pragma once

#include <QString>

// Procedures of usage accounting.
namespace Globals {

void FlushPendingUsageAlert();
void RecordAPIUsage(const QString& model, double inputTokens, double outputTokens, double images,
                    double costMicroUSD, const QString& sharedFlag);
void RecordEstimatedChatUsage(const QString& replyText);
void ReportUsageAlert(const QString& level, double costMicroUSD, double tokens, double images);
void ShowUsageDetails();
void TryStartupUsageCheck();
void UpdateUsageIndicator();

} // namespace Globals
