/*
 * Reads and writes the plain-text usage and alerts files, reads the figures a reply's usage
 * headers carry, prices tokens, and turns totals into a level and the short text the usage window
 * shows. A usage file is the month key, then the shared-key cost total, then one
 * `model|input|output|images` row per line. readMonth parses that text into a MonthUsage,
 * addRecord changes it in memory, and fileText writes it back whole. Numbers come in through
 * readNumber and go out through wholeNumber, and no function here keeps state between calls.
 */
#include "usage/core/UsageFigures.h"

#include "platform/ServiceHeaders.h"
#include "platform/Text.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace usage {
namespace {

// Beyond this a count can't be a real month's usage, and doubles stop holding whole numbers exactly.
constexpr double LargestNumber = 1e15;

// The lines of a text with CR, LF or CR LF line ends; a line end at the very end starts no line.
QStringList lines(const QString& text)
{
    // Normalising first makes "a\r\nb" split into two lines, not three. "a\nb\n" gives ["a", "b"],
    // while "" gives one empty line, which readMonth treats as no month.
    QString unified = text;
    unified.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    QStringList result = unified.split(u'\n');
    if (unified.endsWith(u'\n'))
        result.removeLast();
    return result;
}

// Field `index` (0-based) of a row split at "|", or "" when the row has fewer.
QStringView field(const QList<QStringView>& fields, qsizetype index)
{
    // A row "m|5" yields two fields, so its output and image counts read as 0 instead of failing.
    return index < fields.size() ? fields.at(index) : QStringView();
}

// A model's price per token, kept in twentieths so that the table and the cost sums stay integral.
struct Rates {
    const char16_t* model;
    qint64 input; // twentieths of a micro-dollar per token
    qint64 output;
};

// Every rate is a multiple of 0.05 micro-dollars, so costs are whole numbers of twentieths.
constexpr Rates RateTable[] = {
    {u"gpt-6-luna", 2, 10},           // 0.1, 0.5
    {u"gpt-5.6-luna", 4, 24},         // 0.2, 1.2
    {u"gpt-5.4-mini", 15, 90},        // 0.75, 4.5
    {u"gpt-5.1", 25, 200},            // 1.25, 10
    {u"gpt-5", 25, 200},              // 1.25, 10
    {u"gpt-image-2.5-flare", 100, 0}, // 5, 0
};
// Any model id not in RateTable is priced at these rates.
constexpr Rates OtherModelRates{u"", 4, 24};

const Rates& ratesOf(const QString& model)
{
    // A linear search where the first match wins, compared without regard to case.
    for (const Rates& rates : RateTable) {
        if (Text::equals(model, QStringView(rates.model)))
            return rates;
    }
    return OtherModelRates;
}

qint64 wholeTokens(double tokens)
{
    // A non-finite or oversized count prices as 0 tokens instead of overflowing the qint64
    // product. llround rounds halves away from zero, so 2.5 becomes 3.
    if (!std::isfinite(tokens) || std::fabs(tokens) > LargestNumber)
        return 0;
    return std::llround(tokens);
}

// Returns 0 below `moderate`, 1 from `moderate` up to `high`, and 2 at `high` or above; each
// threshold itself already counts as reached.
int levelRank(double value, double moderate, double high)
{
    if (value >= high)
        return 2;
    return value >= moderate ? 1 : 0;
}

} // namespace

// Copies the sign, digits and point into an ASCII string and parses it with from_chars, which
// never consults the locale. "  -12.5kg" gives -12.5, "." or "+" alone gives 0, and "1e5" stops at
// "e" and gives 1.
double readNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::string number;
    // A "+" is consumed but not copied into the string.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-')
            number += '-';
        ++i;
    }
    const auto digits = [&] {
        qsizetype count = 0;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++count)
            number += char(text[i].unicode());
        return count;
    };
    qsizetype count = digits();
    if (i < text.size() && text[i] == u'.') {
        number += '.';
        ++i;
        count += digits();
    }
    // Digits on both sides of the point count here, so ".5" and "5." both parse.
    if (count == 0)
        return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // An over-long digit run makes from_chars report out of range, which also ends here as 0.
    if (error != std::errc() || !std::isfinite(value) || std::fabs(value) > LargestNumber)
        return 0;
    return value == 0 ? 0.0 : value; // never "-0"
}

// A negative value keeps its sign ("-3"). Anything that rounds to zero, -0.4 included, is written
// "0", so "-0" never appears.
QString wholeNumber(double value)
{
    if (!std::isfinite(value))
        return u"0"_s;
    const double rounded = std::round(value);
    return rounded == 0 ? u"0"_s : QString::number(rounded, 'f', 0);
}

QString monthKey(const QDate& date) { return date.toString(u"yyyy-MM"_s); }

QString storableModelId(const QString& model)
{
    QString id = model;
    for (QChar& c : id) {
        // Characters are replaced in place, so the length is kept: "a|b" becomes "a_b", and a
        // newline can't start a new row.
        if (c == u'|' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'_';
    }
    // The cut avoids splitting a surrogate pair: if unit 99 starts a pair, only 99 units are kept.
    if (id.size() > MaxModelIdLength)
        id.truncate(id.at(MaxModelIdLength - 1).isHighSurrogate() ? MaxModelIdLength - 1 : MaxModelIdLength);
    return id;
}

QString headerValue(const QString& rawHeaders, const QString& name)
{
    // LF becomes CR, then each CR CR pair one CR: CR LF line ends end up as single CRs.
    QString text = rawHeaders;
    text.replace(u'\n', u'\r');
    text.replace(u"\r\r"_s, u"\r"_s);
    // Each line is trimmed, split at its first colon, and its name matched without regard to case.
    // "content-type : a:b" yields "a:b".
    for (QStringView line : QStringView(text).split(u'\r')) {
        line = line.trimmed();
        const qsizetype colon = line.indexOf(u':');
        if (colon >= 0 && Text::equals(line.left(colon).trimmed(), name))
            return line.mid(colon + 1).trimmed().toString();
    }
    return {};
}

bool ReportedUsage::isRecordable() const
{
    // A record with a model whose counts are all zero or negative gets no row.
    return !model.isEmpty() && (images > 0 || inputTokens > 0 || outputTokens > 0);
}

ReportedUsage readUsageHeaders(const std::function<QString(const QString& name)>& value)
{
    ReportedUsage usage;
    // A missing header reads as 0 through readNumber. The image count is capped at 1 per reply,
    // and the shared flag is kept as raw text for addRecord to compare with "1".
    usage.model = value(u"X-Orvane-Model"_s);
    usage.inputTokens = readNumber(value(u"X-Orvane-Input-Tokens"_s));
    usage.outputTokens = readNumber(value(u"X-Orvane-Output-Tokens"_s));
    usage.images = std::min(readNumber(value(u"X-Orvane-Image-Count"_s)), 1.0);
    usage.costMicroUSD = readNumber(value(u"X-Orvane-Cost-MicroUSD"_s));
    usage.sharedFlag = value(u"X-Orvane-Shared-Key"_s);
    return usage;
}

MonthUsage readMonth(const QString& text, const QString& month)
{
    const QStringList all = lines(text);
    MonthUsage usage;
    const QString fileMonth = all.value(0);
    // A file of another month, or one with no first line, leaves thisMonth false and no rows.
    if (fileMonth.isEmpty() || !Text::equals(fileMonth, month))
        return usage;
    usage.thisMonth = true;
    usage.costMicroUSD = readNumber(all.value(1));
    // Every line after the cost becomes a row, blank ones too, so a blank line still uses up one
    // of the MaxModelRows places in addRecord.
    for (qsizetype i = 2; i < all.size(); ++i) {
        const QList<QStringView> fields = QStringView(all.at(i)).split(u'|');
        usage.rows.append({fields.at(0).toString(), readNumber(field(fields, 1)), readNumber(field(fields, 2)),
                           readNumber(field(fields, 3)), all.at(i).trimmed().isEmpty()});
    }
    return usage;
}

void addRecord(MonthUsage& usage, const QString& model, double inputTokens, double outputTokens, double images,
               double costMicroUSD, const QString& sharedFlag)
{
    // The cleaned id is used for both the lookup and the write, so a reply's "a|b" matches a
    // stored "a_b".
    const QString id = storableModelId(model);
    if (id.isEmpty())
        return;
    // Rows past the 21st are cut off here, so they are gone at the next write.
    if (usage.rows.size() > MaxModelRows)
        usage.rows.resize(MaxModelRows);
    ModelRow* row = nullptr;
    for (ModelRow& candidate : usage.rows) {
        if (Text::equals(candidate.model, id)) {
            row = &candidate;
            break;
        }
    }
    if (!row) {
        // With fewer than 21 rows, a zero row is appended. With all 21 held, the last row is
        // reused under the new id and keeps its counts.
        if (usage.rows.size() < MaxModelRows)
            usage.rows.append({id, 0, 0, 0});
        row = &usage.rows.last();
        row->model = id;
    }
    row->inputTokens += inputTokens;
    row->outputTokens += outputTokens;
    // Images are clamped to 0..1 whatever the caller passes. The cost is added only when the flag
    // is exactly "1".
    row->images += std::clamp(images, 0.0, 1.0);
    if (sharedFlag == u"1"_s)
        usage.costMicroUSD += costMicroUSD;
}

QByteArray fileText(const QString& month, const MonthUsage& usage)
{
    QString text = month + u'\n' + wholeNumber(usage.costMicroUSD) + u'\n';
    for (const ModelRow& row : usage.rows) {
        // Rows with an empty model, as blank lines read, are skipped, so blank lines disappear on
        // the first write.
        if (!row.model.isEmpty())
            text += row.model + u'|' + wholeNumber(row.inputTokens) + u'|' + wholeNumber(row.outputTokens) + u'|' +
                    wholeNumber(row.images) + u'\n';
    }
    return text.toUtf8();
}

Totals totalsOf(const MonthUsage& usage)
{
    Totals totals;
    totals.costMicroUSD = usage.costMicroUSD;
    // Every row is summed, including rows past the 21st and the image model's row, so image tokens
    // count toward the level.
    for (const ModelRow& row : usage.rows) {
        totals.inputTokens += row.inputTokens;
        totals.outputTokens += row.outputTokens;
        totals.images += row.images;
    }
    return totals;
}

// The same text that fileText writes for a month with no cost and no rows.
QByteArray emptyFileText(const QString& month) { return (month + u"\n0\n"_s).toUtf8(); }

QString levelFromTotals(double costMicroUSD, double tokens)
{
    // Cost is in micro-dollars. A cost of 400'000 (rank 1) with 260'000 tokens (rank 2) gives
    // High, the larger of the two ranks.
    const int rank = std::max(levelRank(costMicroUSD, 300'000, 1'000'000), levelRank(tokens, 60'000, 250'000));
    return rank == 2 ? LevelHigh : rank == 1 ? LevelModerate : LevelLow;
}

qint64 characterCount(QStringView text)
{
    qint64 pairs = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        // Only a high surrogate followed by a low one counts as a pair, so a lone surrogate is
        // still one character. "a" plus one emoji is 3 units and 2 characters.
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            ++pairs;
    }
    return text.size() - pairs;
}

qint64 estimateTokens(qint64 characters, bool scriptCharset)
{
    if (characters <= 0)
        return 0;
    // Rounds up: 10 characters give (10 + 3) / 4 = 3 tokens.
    return scriptCharset ? characters : (characters + 3) / 4;
}

qint64 textCostMicroUSD(const QString& model, double inputTokens, double outputTokens)
{
    const Rates& rates = ratesOf(model);
    // With gpt-5.4-mini, 1000 input and 500 output tokens give 1000 × 15 + 500 × 90 = 60000
    // twentieths.
    const qint64 twentieths = wholeTokens(inputTokens) * rates.input + wholeTokens(outputTokens) * rates.output;
    // Adding 10 before dividing by 20 rounds halves away from zero: 60000 gives 3000, and 10
    // twentieths (0.5) give 1.
    return twentieths >= 0 ? (twentieths + 10) / 20 : -((-twentieths + 10) / 20);
}

bool alertRecorded(const QString& text, const QString& month, const QString& level)
{
    const QStringList all = lines(text);
    // The alerts file is the month, then one level name per line; a file of another month holds no
    // alert.
    if (all.isEmpty() || !Text::equals(all.first(), month))
        return false;
    for (qsizetype i = 1; i < all.size(); ++i) {
        if (Text::equals(all.at(i).trimmed(), level))
            return true;
    }
    return false;
}

// Writes each level already marked, Moderate before High, one per line, for alertRecorded to find.
QByteArray alertsFileText(const QString& month, bool moderate, bool high)
{
    QString text = month + u'\n';
    if (moderate)
        text += LevelModerate + u'\n';
    if (high)
        text += LevelHigh + u'\n';
    return text.toUtf8();
}

QString alertWarning(const QString& level)
{
    // Any level other than Moderate, Low included, gets the High text.
    const QString what = Text::equals(level, LevelModerate)
                             ? u"You have reached Moderate API usage. Open the usage window for more information."_s
                             : u"You have reached High API usage. Open the usage window for more information."_s;
    return u"Warning: \r\r"_s + what;
}

HttpHeaderList alertHeaders(const QString& level, const QString& email, double tokens, double images,
                            double costMicroUSD)
{
    HttpHeaderList headers = ServiceHeaders::shared();
    // An empty address is sent as the literal "null". The total tokens go as input tokens, and
    // output is sent as "0".
    headers.append("Email", (email.isEmpty() ? u"null"_s : email).toUtf8());
    headers.append("X-Orvane-Usage-Level", level.toUtf8());
    headers.append("X-Orvane-Input-Tokens", wholeNumber(tokens).toUtf8());
    headers.append("X-Orvane-Output-Tokens", "0");
    headers.append("X-Orvane-Image-Count", wholeNumber(images).toUtf8());
    headers.append("X-Orvane-Cost-MicroUSD", wholeNumber(costMicroUSD).toUtf8());
    return headers;
}

QString formatTokenCount(double count)
{
    // Negative and non-finite counts show as 0. The count is rounded once here, then each band
    // rounds again to its own unit.
    const double c = std::isfinite(count) && count > 0 ? std::round(count) : 0;
    const auto whole = [](double value) { return QString::number(std::floor(value), 'f', 0); };
    if (c < 10'000)
        return whole(c);
    if (c < 1'000'000)
        return whole((c + 500) / 1000) + u'k';
    if (c < 10'000'000) {
        // Counts in tenths of a million: 1'050'000 gives 11 tenths and "1.1m", while 2'000'000
        // gives 20 and "2m", with no ".0".
        const auto tenths = qint64(std::floor((c + 50'000) / 100'000));
        QString text = QString::number(tenths / 10);
        if (tenths % 10 != 0)
            text += u'.' + QString::number(tenths % 10);
        return text + u'm';
    }
    // 12'400'000 gives 12.9, floored to "12m".
    return whole((c + 500'000) / 1'000'000) + u'm';
}

Details usageDetails(const MonthUsage& usage)
{
    QString modelLines;
    for (const ModelRow& row : usage.rows) {
        // Blank rows and the image model's row are left out of the per-model lines, but totalsOf
        // still counts them.
        if (!row.blankLine && !Text::equals(row.model, ImageModel))
            modelLines += row.model + u": "_s + formatTokenCount(row.inputTokens) + u" in / "_s +
                          formatTokenCount(row.outputTokens) + u" out\r"_s;
    }
    if (modelLines.isEmpty())
        modelLines = u"No model usage yet.\r"_s;
    const Totals totals = totalsOf(usage);
    Details details;
    details.level = levelFromTotals(totals.costMicroUSD, totals.tokens());
    details.text = modelLines + u"Images: "_s + wholeNumber(totals.images) + u"\r\r"_s + u"Total tokens: "_s +
                   formatTokenCount(totals.tokens()) + u" ("_s + formatTokenCount(totals.inputTokens) + u" input / "_s +
                   formatTokenCount(totals.outputTokens) + u" output)"_s;
    return details;
}

} // namespace usage
