// Counting what each answer used, from the reply's usage headers or estimated from the texts, into the
// month's usage file.
#include "state/Globals.h"
#include "chat/ChatGlobals.h"
#include "imagegen/ImageGenerateWin.h"
#include "platform/BackgroundWrites.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/widgets/Fields.h"
#include "platform/Text.h"
#include "settings/core/DataFolders.h"
#include "usage/UsageGlobals.h"
#include "usage/core/UsageFigures.h"
#include "usage/core/UsageFileCopy.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

bool isScriptCharset(const QString& charset)
{
    const QString name = charset.trimmed();
    return Text::equals(name, u"Japanese"_s) || Text::equals(name, u"Cyrillic"_s) ||
           Text::equals(name, u"Central European"_s);
}

// An estimate's shared-key flag: without a key of the user's own the maker's shared key paid.
QString estimateSharedFlag() { return Globals::APIKey.isEmpty() ? u"1"_s : u"0"_s; }

double imageCost(double inputTokens)
{
    return double(usage::textCostMicroUSD(usage::ImageModel, inputTokens, 0) + usage::ImageBaseCostMicroUSD);
}

// The image window's prompt, reached by name (the window is made, hidden, when it isn't there yet).
QString imagePromptText()
{
    const QWidget* prompt = ImageGenerateWin::instance().findChild<QWidget*>(u"ImagePrompt"_s);
    return prompt ? Ui::Text(prompt) : QString();
}

} // namespace

namespace usage {

QString currentMonth() { return monthKey(Clock::now().date()); }

QString usageFilePath() { return DataFolders::appDataFolder() + u"/usage"_s; }

} // namespace usage

namespace Globals {

QString UsageHeaderValue(const QString& rawText, const QString& name) { return usage::headerValue(rawText, name); }

void RecordAPIUsageFromHeaders(const QString& rawText)
{
    const usage::ReportedUsage reported =
        usage::readUsageHeaders([&rawText](const QString& name) { return usage::headerValue(rawText, name); });
    if (!reported.isRecordable())
        return;
    GotServerUsage = true;
    RecordAPIUsage(reported.model, reported.inputTokens, reported.outputTokens, reported.images, reported.costMicroUSD,
                   reported.sharedFlag);
}

void RecordAPIUsage(const QString& model, double inputTokens, double outputTokens, double images, double costMicroUSD,
                    const QString& sharedFlag)
{
    if (model.isEmpty())
        return;
    if (!QFileInfo(DataFolders::appDataFolder()).isDir())
        return;
    // A file there that can't be read is never written over (the month's earlier figures are in it): the record
    // is lost, and the user told once, as for a write that fails. The indicator is refreshed all the same.
    const QString path = usage::usageFilePath();
    if (usage::recordUsage(path, usage::currentMonth(), model, inputTokens, outputTokens, images, costMicroUSD,
                           sharedFlag) == usage::RecordResult::Unreadable) {
        const QString reason = Files::readWholeFile(path, usage::MaxFileBytes).error;
        BackgroundWrites::reportFailure(path, reason.isEmpty() ? u"it can't be read"_s : reason);
    }
    UpdateUsageIndicator();
}

qint64 EstimateTokenCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    return usage::estimateTokens(usage::characterCount(text), isScriptCharset(UserCharset));
}

double EstimateTextCostMicroUSD(const QString& model, double inputTokens, double outputTokens)
{
    return double(usage::textCostMicroUSD(model, inputTokens, outputTokens));
}

void RecordEstimatedChatUsage(const QString& replyText)
{
    if (GotServerUsage) {
        GotServerUsage = false;
        return;
    }
    const QString model = CurrentAiModel.isEmpty() ? usage::DefaultChatModel : CurrentAiModel;
    const QString input = InitialPrompt + u'\r' + ChatPrompt;
    QString output = QString(replyText).replace(u"<br>"_s, u"\r"_s);
    if (!AIResponder.isEmpty())
        output.remove(AIResponder);
    const auto in = double(EstimateTokenCount(input));
    const auto out = double(EstimateTokenCount(output));
    if (in == 0 && out == 0)
        return;
    RecordAPIUsage(model, in, out, 0, EstimateTextCostMicroUSD(model, in, out), estimateSharedFlag());
}

void RecordEstimatedImageUsage(const QString& prompt)
{
    if (GotServerUsage) {
        GotServerUsage = false;
        return;
    }
    const auto in = double(EstimateTokenCount(prompt));
    RecordAPIUsage(usage::ImageModel, in, 0, 1, imageCost(in), estimateSharedFlag());
}

void RecordImageGenerationUsage()
{
    if (GotServerUsage)
        return;
    const QString headers = LastResponseHeaders;
    LastResponseHeaders.clear();
    QString model = usage::headerValue(headers, u"X-Orvane-Model"_s);
    double in = usage::readNumber(usage::headerValue(headers, u"X-Orvane-Input-Tokens"_s));
    double cost = usage::readNumber(usage::headerValue(headers, u"X-Orvane-Cost-MicroUSD"_s));
    QString flag = usage::headerValue(headers, u"X-Orvane-Shared-Key"_s);
    if (model.isEmpty())
        model = usage::ImageModel;
    if (flag.isEmpty())
        flag = estimateSharedFlag();
    if (in < 0)
        in = 0;
    if (cost <= 0) {
        if (in <= 0)
            in = double(EstimateTokenCount(imagePromptText()));
        cost = imageCost(in);
    }
    GotServerUsage = true;
    RecordAPIUsage(model, in, 0, 1, cost, flag);
}

} // namespace Globals
