#pragma once

#include "platform/Http.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <utility>

// The month's usage as the program keeps it: the usage file and the alerts file, the figures a reply's
// usage headers report, the cost of tokens, the usage level and the short forms the usage window shows.
// Nothing here touches a window or the network; the callers read and write the files.
namespace usage {

inline constexpr qsizetype MaxModelRows = 21;
inline constexpr qsizetype MaxModelIdLength = 100;

inline const QString ImageModel = QStringLiteral("gpt-image-2.5-flare");
inline const QString DefaultChatModel = QStringLiteral("gpt-5.4-mini");
// What an estimated image costs on top of its prompt, in micro-dollars.
inline constexpr qint64 ImageBaseCostMicroUSD = 11000;

// The usage levels, lowest first. Like every label they compare without regard to case (Text::equals).
inline const QString LevelLow = QStringLiteral("Low");
inline const QString LevelModerate = QStringLiteral("Moderate");
inline const QString LevelHigh = QStringLiteral("High");

// A number at the start of a text: optional blanks, sign, digits, "." and digits; anything after it is
// ignored. No number, a value that isn't finite or one beyond what the file can hold exactly gives 0.
// Never depends on the locale.
double readNumber(QStringView text);
// A number as the usage files write it: rounded (halves away from zero), plain digits, "-" when negative.
QString wholeNumber(double value);

// "YYYY-MM" of a date.
QString monthKey(const QDate& date);

// A model id as it may be stored: "|" and control characters become "_", at most 100 characters, so a
// reply can't add fields or rows to the usage file.
QString storableModelId(const QString& model);

// The value of the first "Name: value" line of that name (compared without regard to case) in raw header
// text with CR, LF or CR LF line ends; "" when there is none.
QString headerValue(const QString& rawHeaders, const QString& name);

// What one reply's usage headers report.
struct ReportedUsage {
    QString model;
    double inputTokens{0};
    double outputTokens{0};
    double images{0}; // at most 1
    double costMicroUSD{0};
    QString sharedFlag;

    // Worth recording: a model and a count above 0.
    bool isRecordable() const;
};
// Reads the six usage headers through `value` (a header's value by name, "" when absent).
ReportedUsage readUsageHeaders(const std::function<QString(const QString& name)>& value);

struct ModelRow {
    QString model; // the row's first field as written
    double inputTokens{0};
    double outputTokens{0};
    double images{0};
    bool blankLine{false}; // the line was blank: it holds a row place but is nobody's usage
};

// The usage file as read for a month: its cost total and every row after it, in file order.
struct MonthUsage {
    bool thisMonth{false}; // the file's first line names the month
    double costMicroUSD{0};
    QList<ModelRow> rows;
};

// The one reading of the usage file's text, for records, the level and the usage window alike. A file of
// another month, or with an empty first line, reads as empty.
MonthUsage readMonth(const QString& fileText, const QString& month);
// Adds one record: only the first 21 rows are the month's (a blank line takes a place too) and the rest
// are dropped; then the model's row (found without regard to case, else appended; with all 21 places held
// the 21st row takes the new id and keeps its counts) grows, images clamped to 0..1, and the cost only when
// the shared key paid (`sharedFlag` "1").
void addRecord(MonthUsage& usage, const QString& model, double inputTokens, double outputTokens, double images,
               double costMicroUSD, const QString& sharedFlag);
// The whole file: month, cost, one line per row with a model id; LF line ends.
QByteArray fileText(const QString& month, const MonthUsage& usage);

// The month's totals as the level sees them: every row, however many.
struct Totals {
    double costMicroUSD{0};
    double inputTokens{0};
    double outputTokens{0};
    double images{0};

    double tokens() const { return inputTokens + outputTokens; }
};
Totals totalsOf(const MonthUsage& usage);
// What a file of another month (or an empty one) is started afresh as.
QByteArray emptyFileText(const QString& month);

// LevelLow, LevelModerate or LevelHigh: the higher of the cost level and the token level.
QString levelFromTotals(double costMicroUSD, double tokens);

// The characters of a text as a reader counts them: a character outside the Basic Multilingual Plane (two
// UTF-16 units) counts once. Nothing is copied.
qint64 characterCount(QStringView text);
// The tokens of a text of `characters` characters: one per four, rounded up, or one each for the script
// charsets.
qint64 estimateTokens(qint64 characters, bool scriptCharset);
// The price of tokens for a model id (matched whole, without regard to case), in micro-dollars, rounded
// exactly (halves away from zero). Token counts are taken as whole numbers.
qint64 textCostMicroUSD(const QString& model, double inputTokens, double outputTokens);

// The alerts file: whether it holds `level` for `month`, and the text that records the marked levels.
bool alertRecorded(const QString& fileText, const QString& month, const QString& level);
QByteArray alertsFileText(const QString& month, bool moderate, bool high);
// The warning shown when a level is reached ("Warning: " CR CR and the level's text).
QString alertWarning(const QString& level);
// The usage alert's request headers, in the order they are sent.
HttpHeaderList alertHeaders(const QString& level, const QString& email, double tokens, double images,
                            double costMicroUSD);

// A token count in its short form: 9999, 10k, 1.1m, 12m.
QString formatTokenCount(double count);

// What the usage window shows of the file.
struct Details {
    QString level;
    QString text; // CR line ends
};
Details usageDetails(const MonthUsage& usage);

} // namespace usage
