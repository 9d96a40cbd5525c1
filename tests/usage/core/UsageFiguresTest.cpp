// The usage file, its figures and their short forms, without windows or network.
#include "usage/core/UsageFigures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// The month key every test records and reads under; a file whose first line names any other month
// reads as empty and is started afresh when recorded into.
const QString July = u"2026-07"_s;

// Records the calls one after the other on the file's text, as the program does: read, add, write.
QString record(const QString& file, const QString& model, double in, double out, double images, double cost,
               const QString& flag, const QString& month = July)
{
    // addRecord changes only the in-memory MonthUsage, and fileText then writes out the month
    // line, the cost line and one row per model, so the text returned is what a record would leave
    // on disk.
    usage::MonthUsage month_ = usage::readMonth(file, month);
    usage::addRecord(month_, model, in, out, images, cost, flag);
    return QString::fromUtf8(usage::fileText(month, month_));
}

} // namespace

// readNumber takes only a leading sign, digits and one decimal point, whatever the locale. A
// comma, an exponent or letters end the number: "1,5" and "1e5" both give 1. Text with no number,
// "inf", "nan" and the 20-digit value all read 0, while 1e15 is read in full.
TEST(UsageNumbers, ReadsLeadingDecimalsWhateverTheLocale)
{
    const struct {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"", 0},
        {u"abc", 0},
        {u"42", 42},
        {u"  42  ", 42},
        {u"-7", -7},
        {u"+3", 3},
        {u"1.5", 1.5},
        {u"1,5", 1},
        {u".5", 0.5},
        {u"12abc", 12},
        {u"-", 0},
        {u".", 0},
        {u"1e5", 1},
        {u"inf", 0},
        {u"nan", 0},
        {u"99999999999999999999", 0},
        {u"1000000000000000", 1e15},
        {u"-0", 0},
    };
    for (const auto& c : cases) {
        const double got = usage::readNumber(QStringView(c.text));
        EXPECT_EQ(got, c.value) << QString::fromUtf16(c.text).toStdString();
        // EXPECT_EQ cannot tell -0.0 from 0.0, so the sign bit is checked apart; "-0" must come
        // back as a plain zero.
        EXPECT_FALSE(std::signbit(got) && got == 0)
            << "negative zero from " << QString::fromUtf16(c.text).toStdString();
    }
    // wholeNumber rounds half away from zero (2.5 gives 3, -2.5 gives -3). It prints -0.2 as "0"
    // rather than "-0", prints NaN as "0", and writes large values in full rather than in exponent
    // form.
    EXPECT_EQ(usage::wholeNumber(2.5), u"3"_s);
    EXPECT_EQ(usage::wholeNumber(-2.5), u"-3"_s);
    EXPECT_EQ(usage::wholeNumber(-0.2), u"0"_s);
    EXPECT_EQ(usage::wholeNumber(std::numeric_limits<double>::quiet_NaN()), u"0"_s);
    EXPECT_EQ(usage::wholeNumber(123456789012.0), u"123456789012"_s);
}

// headerValue matches the name in any case. It accepts CR, LF or CRLF line ends and trims spaces
// around the colon and the value. It splits at the first colon only, so "a:b:c" survives whole,
// and it returns the first matching line. A longer name such as "X-Orvane-Models" does not match,
// and when nothing matches the result is empty.
TEST(UsageHeaders, FindsTheFirstLineOfTheNameInAnyLineEnds)
{
    const QString name = u"X-Orvane-Model"_s;
    const struct {
        const char16_t* raw;
        const char16_t* value;
    } cases[] = {
        {u"HTTP/1.1 200 OK\r\nX-Orvane-Model: gpt-5\r\nOther: 1\r\n", u"gpt-5"},
        {u"HTTP/1.1 200 OK\nx-orvane-model:gpt-5\n", u"gpt-5"},
        {u"HTTP/1.1 200 OK\rX-ORVANE-MODEL :  gpt-5  \r", u"gpt-5"},
        {u"\r\n\r\n\r\n  X-Orvane-Model: first\r\nX-Orvane-Model: second", u"first"},
        {u"X-Orvane-Model: a:b:c", u"a:b:c"},
        {u"X-Orvane-Models: no\r\nModel: no", u""},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usage::headerValue(QString::fromUtf16(c.raw), name), QString::fromUtf16(c.value))
            << QString::fromUtf16(c.raw).toStdString();
}

TEST(UsageHeaders, RecordsOnlyAModelWithACountAboveZero)
{
    // The hash is taken by value so the lookup lambda's reference to it stays valid for the whole
    // readUsageHeaders call.
    const auto read = [](QHash<QString, QString> headers) {
        return usage::readUsageHeaders([&headers](const QString& name) { return headers.value(name); });
    };
    usage::ReportedUsage u = read({{u"X-Orvane-Model"_s, u"gpt-5"_s},
                                   {u"X-Orvane-Input-Tokens"_s, u"120.4"_s},
                                   {u"X-Orvane-Output-Tokens"_s, u"30"_s},
                                   {u"X-Orvane-Image-Count"_s, u"3"_s},
                                   {u"X-Orvane-Cost-MicroUSD"_s, u"1e400"_s},
                                   {u"X-Orvane-Shared-Key"_s, u"1"_s}});
    EXPECT_TRUE(u.isRecordable());
    EXPECT_EQ(u.inputTokens, 120.4);
    // An image count of 3 is stored as 1; the file rows below show the same thing, with any count
    // above zero recorded as one.
    EXPECT_EQ(u.images, 1);
    EXPECT_EQ(u.costMicroUSD, 1); // "1e400" reads as its leading "1"
    EXPECT_EQ(u.sharedFlag, u"1"_s);

    // isRecordable needs a model id and an input, output or image count above zero. A cost alone
    // (500) is not enough, half a token is, a negative count is not, and a missing model never is.
    EXPECT_FALSE(read({{u"X-Orvane-Model"_s, u"gpt-5"_s}, {u"X-Orvane-Cost-MicroUSD"_s, u"500"_s}}).isRecordable());
    EXPECT_TRUE(read({{u"X-Orvane-Model"_s, u"gpt-5"_s}, {u"X-Orvane-Input-Tokens"_s, u"0.5"_s}}).isRecordable());
    EXPECT_FALSE(read({{u"X-Orvane-Model"_s, u"gpt-5"_s}, {u"X-Orvane-Output-Tokens"_s, u"-3"_s}}).isRecordable());
    EXPECT_FALSE(read({{u"X-Orvane-Input-Tokens"_s, u"10"_s}}).isRecordable());
    EXPECT_TRUE(read({{u"X-Orvane-Model"_s, u"m"_s}, {u"X-Orvane-Image-Count"_s, u"1"_s}}).isRecordable());
}

// Each row gives the file's text before, one record, and the text after. Cost is added with flag
// "1", not with "0" or an empty flag. A model id in another case adds to the existing row. A
// negative image count adds nothing while negative tokens and cost are added. Fractions are
// rounded only when written, blank rows are dropped, '|' and line ends in an id become '_', and
// missing fields read 0.
TEST(UsageFile, RecordsIntoTheMonthsFile)
{
    const struct {
        const char* what;
        const char16_t* before;
        const char16_t* model;
        double in, out, images, cost;
        const char16_t* flag;
        const char16_t* after;
    } cases[] = {
        {"no file yet", u"", u"gpt-5", 10, 20, 0, 300, u"1", u"2026-07\n300\ngpt-5|10|20|0\n"},
        {"shared flag 0", u"", u"gpt-5", 10, 20, 0, 300, u"0", u"2026-07\n0\ngpt-5|10|20|0\n"},
        {"empty flag", u"2026-07\n5\n", u"gpt-5", 1, 0, 0, 300, u"", u"2026-07\n5\ngpt-5|1|0|0\n"},
        {"last month's file starts afresh", u"2026-06\n999\nold|1|1|1\n", u"gpt-5", 1, 2, 0, 7, u"1",
         u"2026-07\n7\ngpt-5|1|2|0\n"},
        {"only the month line", u"2026-07", u"gpt-5", 1, 2, 0, 7, u"1", u"2026-07\n7\ngpt-5|1|2|0\n"},
        {"month in other case, CR line ends", u"2026-07\r10\rGPT-5|1|1|0\r", u"gpt-5", 1, 1, 0, 5, u"1",
         u"2026-07\n15\nGPT-5|2|2|0\n"},
        {"images 3 count 1", u"", u"img", 0, 0, 3, 0, u"1", u"2026-07\n0\nimg|0|0|1\n"},
        {"negative images count 0, negative tokens added", u"2026-07\n0\nm|10|10|1\n", u"m", -4, 0, -1, -5, u"1",
         u"2026-07\n-5\nm|6|10|1\n"},
        {"fractions rounded when written", u"", u"m", 2.5, 0.4, 0, 0.5, u"1", u"2026-07\n1\nm|3|0|0\n"},
        {"a new model is appended", u"2026-07\n0\na|1|1|0\n", u"b", 2, 2, 0, 0, u"1",
         u"2026-07\n0\na|1|1|0\nb|2|2|0\n"},
        {"blank row takes a place and is dropped", u"2026-07\n0\na|1|1|0\n\nb|1|1|0\n", u"b", 1, 0, 0, 0, u"1",
         u"2026-07\n0\na|1|1|0\nb|2|1|0\n"},
        {"a forged model id stays one row", u"", u"x|99999999|0|0\ny", 1, 0, 0, 0, u"1",
         u"2026-07\n0\nx_99999999_0_0_y|1|0|0\n"},
        {"a two-field row reads 0 for the rest", u"2026-07\n0\na|100\n", u"a", 1, 1, 1, 0, u"1",
         u"2026-07\n0\na|101|1|1\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record(QString::fromUtf16(c.before), QString::fromUtf16(c.model), c.in, c.out, c.images, c.cost,
                         QString::fromUtf16(c.flag)),
                  QString::fromUtf16(c.after))
            << c.what;
    }
}

TEST(UsageFile, HoldsAtMostTwentyOneModels)
{
    QString file;
    for (int i = 1; i <= 21; ++i)
        file = record(file, u"m"_s + QString::number(i), i, 0, 0, 0, u"1"_s);
    // 23 lines are the month line, the cost line and 21 model rows.
    ASSERT_EQ(file.count(u'\n'), 23);

    // The 22nd model takes over the 21st row and keeps its counts.
    const QString twentySecond = record(file, u"new"_s, 100, 5, 1, 0, u"1"_s);
    // m21 held 21 input tokens; the new model's 100 are added onto them, giving 121, and its
    // output and image counts are added the same way.
    EXPECT_TRUE(twentySecond.endsWith(u"m20|20|0|0\nnew|121|5|1\n"_s)) << twentySecond.toStdString();
    EXPECT_EQ(twentySecond.count(u'\n'), 23);

    // A hand-written file of 25 rows is cut to 21 on the next record.
    QString longFile = u"2026-07\n0\n"_s;
    for (int i = 1; i <= 25; ++i)
        longFile += u"r"_s + QString::number(i) + u"|1|1|0\n"_s;
    // Recording r1 raises its row from 1 to 2. Rows r22 to r25 are dropped, leaving the first 21.
    const QString cut = record(longFile, u"r1"_s, 1, 0, 0, 0, u"1"_s);
    EXPECT_EQ(cut.count(u'\n'), 23);
    EXPECT_TRUE(cut.endsWith(u"r21|1|1|0\n"_s));
    EXPECT_TRUE(cut.contains(u"\nr1|2|1|0\n"_s));
}

TEST(UsageFile, ModelIdsAreStoredSafely)
{
    // '|', tab, CR and newline all become '_', so an id can never add fields or rows to the file.
    EXPECT_EQ(usage::storableModelId(u"a|9|9|9"_s), u"a_9_9_9"_s);
    EXPECT_EQ(usage::storableModelId(u"tab\there\rcr"_s), u"tab_here_cr"_s);
    // Ids longer than 100 UTF-16 units are cut to 100.
    EXPECT_EQ(usage::storableModelId(QString(150, u'x')).size(), 100);
    // A character outside the BMP is never cut in half.
    const QString emoji = QString(99, u'x') + QString::fromUcs4(U"\U0001F600");
    // 99 units plus a two-unit emoji make 101. Cutting at 100 would split the surrogate pair, so
    // the whole emoji goes and 99 units remain.
    EXPECT_EQ(usage::storableModelId(emoji), QString(99, u'x'));
    // Ids that differ only in case share one row, which keeps its first spelling.
    const QString file = record(record(u""_s, u"GPT-5"_s, 1, 0, 0, 0, u"1"_s), u"gpt-5"_s, 1, 0, 0, 0, u"1"_s);
    EXPECT_EQ(file, u"2026-07\n0\nGPT-5|2|0|0\n"_s);
}

// Each total has its own thresholds: Moderate from 300,000 micro-dollars or 60,000 tokens, and
// High from 1,000,000 or 250,000. The higher of the two levels wins, and negative totals are Low.
TEST(UsageLevel, TakesTheHigherOfCostAndTokens)
{
    const struct {
        double cost, tokens;
        const char16_t* level;
    } cases[] = {
        {299'999, 59'999, u"Low"},   {300'000, 0, u"Moderate"},    {0, 60'000, u"Moderate"},
        {999'999, 0, u"Moderate"},   {1'000'000, 0, u"High"},      {0, 250'000, u"High"},
        {300'000, 250'000, u"High"}, {1'000'000, 60'000, u"High"}, {-5, -5, u"Low"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usage::levelFromTotals(c.cost, c.tokens), QString::fromUtf16(c.level)) << c.cost << " " << c.tokens;
}

TEST(UsageLevel, TotalsCountEveryRowOfThisMonthOnly)
{
    // readMonth keeps all 23 rows here (both blank lines are skipped). The 21-row limit is applied
    // only when a record writes the file, not when the file is read.
    const usage::MonthUsage m = usage::readMonth(
        u"2026-07\n450000\ngpt-5.6-luna|52000|18000|0\n\n  \ngpt-image-2.5-flare|120|0|3\n"_s + u"a|1\nb|1|1|1\n"_s +
            u"c|1|1|1\nd|1|1|1\ne|1|1|1\nf|1|1|1\ng|1|1|1\nh|1|1|1\ni|1|1|1\nj|1|1|1\nk|1|1|1\nl|1|1|1\n"_s +
            u"m|1|1|1\nn|1|1|1\no|1|1|1\np|1|1|1\nq|1|1|1\nr|1|1|1\ns|1|1|1\nt|1|1|1\nu|1|1|1\n"_s,
        July);
    EXPECT_TRUE(m.thisMonth);
    const usage::Totals t = usage::totalsOf(m);
    EXPECT_EQ(t.costMicroUSD, 450000);
    // Row "a|1" gives 1 input token. Rows b to u, twenty of them, give 1 input and 1 output each.
    EXPECT_EQ(t.tokens(), 52000 + 18000 + 120 + 1 + 20 * 2); // 23 rows, none left out
    EXPECT_EQ(t.images, 3 + 20);
    // Cost 450,000 and tokens 70,161 both fall in Moderate.
    EXPECT_EQ(usage::levelFromTotals(t.costMicroUSD, t.tokens()), u"Moderate"_s);

    // An empty file, an empty month line and another month all read with thisMonth false, and
    // every total is zero.
    for (const char16_t* other : {u"", u"\n5\nm|100000|0|0", u"2026-06\n5000000\nm|1|1|1"}) {
        const usage::MonthUsage read = usage::readMonth(QString::fromUtf16(other), July);
        EXPECT_FALSE(read.thisMonth);
        const usage::Totals none = usage::totalsOf(read);
        EXPECT_EQ(none.costMicroUSD + none.tokens() + none.images, 0);
    }
}

// Without the flag, tokens are characters divided by 4, rounded up: 1 gives 1, 4 gives 1, 5 gives
// 2 and 40 gives 10. With the flag, each character is one token.
TEST(UsageEstimates, TokensAndCosts)
{
    EXPECT_EQ(usage::estimateTokens(0, false), 0);
    EXPECT_EQ(usage::estimateTokens(1, false), 1);
    EXPECT_EQ(usage::estimateTokens(4, false), 1);
    EXPECT_EQ(usage::estimateTokens(5, false), 2);
    EXPECT_EQ(usage::estimateTokens(40, false), 10);
    EXPECT_EQ(usage::estimateTokens(40, true), 40);
    EXPECT_EQ(usage::estimateTokens(0, true), 0);

    // Characters, not UTF-16 units or encoded bytes: a pair of surrogates is one, a lone half is one too.
    const QChar high(0xD83D), low(0xDE00);
    const struct {
        QString text;
        qint64 characters;
    } texts[] = {{u""_s, 0},
                 {u"abcd"_s, 4},
                 {u"日本語"_s, 3},
                 {u"\U0001F600\U0001F600"_s, 2},
                 {u"a\U0001F600b"_s, 3},
                 {QString(high), 1},
                 {QString(low) + high, 2}};
    for (const auto& t : texts)
        EXPECT_EQ(usage::characterCount(t.text), t.characters) << t.text.toStdString();

    // Prices are chosen by model id in any case. Unknown ids, and ids that only extend a known one
    // such as "gpt-5.1-turbo", are priced like gpt-5.6-luna. For gpt-6-luna, 5 input tokens cost
    // 0.5 micro-dollars, which rounds away from zero to 1. An infinite count adds nothing, leaving
    // only gpt-5's one output token at 10.
    const struct {
        const char16_t* model;
        double in, out;
        qint64 cost;
    } cases[] = {
        {u"gpt-6-luna", 1000, 500, 350},
        {u"gpt-5.6-luna", 1000, 500, 800},
        {u"gpt-5.4-mini", 1000, 500, 3000},
        {u"gpt-5.1", 1000, 500, 6250},
        {u"gpt-5", 1000, 500, 6250},
        {u"GPT-5", 1000, 500, 6250},
        {u"gpt-image-2.5-flare", 1000, 500, 5000},
        {u"my-own-model", 1000, 500, 800},
        {u"gpt-5.1-turbo", 1000, 500, 800},
        {u"gpt-6-luna", 5, 0, 1}, // half a micro-dollar rounds up
        {u"gpt-6-luna", 15, 0, 2},
        {u"gpt-6-luna", -5, 0, -1}, // and away from zero below it
        {u"gpt-5.4-mini", 1, 1, 5},
        {u"gpt-image-2.5-flare", 10, 0, 50},
        {u"gpt-5", std::numeric_limits<double>::infinity(), 1, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usage::textCostMicroUSD(QString::fromUtf16(c.model), c.in, c.out), c.cost)
            << QString::fromUtf16(c.model).toStdString() << " " << c.in << " " << c.out;
}

TEST(UsageAlertsFile, RecordsLevelsPerMonth)
{
    const struct {
        const char16_t* file;
        const char16_t* level;
        bool recorded;
    } cases[] = {
        {u"2026-07\nModerate\n", u"Moderate", true},
        {u"2026-07\r\n  moderate  \r\nHIGH", u"High", true},
        {u"2026-07\nModerate\n", u"High", false},
        {u"2026-06\nModerate\nHigh\n", u"Moderate", false},
        {u" 2026-07\nModerate\n", u"Moderate", false}, // line 1 is compared untrimmed
        {u"", u"Moderate", false},
        {u"2026-07", u"2026-07", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usage::alertRecorded(QString::fromUtf16(c.file), July, QString::fromUtf16(c.level)), c.recorded)
            << QString::fromUtf16(c.file).toStdString();

    // The month line is followed by one line for each flag set, Moderate before High.
    EXPECT_EQ(usage::alertsFileText(July, true, true), "2026-07\nModerate\nHigh\n");
    EXPECT_EQ(usage::alertsFileText(July, false, true), "2026-07\nHigh\n");
    // The level's capitalisation is normalised, and the lines are broken with CR only.
    EXPECT_EQ(usage::alertWarning(u"moderate"_s),
              u"Warning: \r\rYou have reached Moderate API usage. Open the usage window for more information."_s);
    EXPECT_EQ(usage::alertWarning(u"High"_s),
              u"Warning: \r\rYou have reached High API usage. Open the usage window for more information."_s);
}

// Negatives and NaN show "0". Counts below 10,000 are rounded whole numbers (12.6 gives 13). Up to
// 999,499 they show as rounded thousands, so 999,500 gives "1000k", not "1m". From a million they
// show as millions with one decimal, dropped when it is .0 (1,049,999 gives "1m", 1,950,000 gives
// "2m"). From 9,950,000 they are whole millions.
TEST(UsageWindowText, ShortTokenCounts)
{
    const struct {
        double count;
        const char16_t* text;
    } cases[] = {
        {-5, u"0"},
        {0, u"0"},
        {9'999, u"9999"},
        {10'000, u"10k"},
        {10'499, u"10k"},
        {10'500, u"11k"},
        {999'499, u"999k"},
        {999'500, u"1000k"},
        {1'000'000, u"1m"},
        {1'049'999, u"1m"},
        {1'050'000, u"1.1m"},
        {1'949'999, u"1.9m"},
        {1'950'000, u"2m"},
        {9'949'999, u"9.9m"},
        {9'950'000, u"10m"},
        {10'499'999, u"10m"},
        {10'500'000, u"11m"},
        {12.6, u"13"},
        {std::numeric_limits<double>::quiet_NaN(), u"0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usage::formatTokenCount(c.count), QString::fromUtf16(c.text)) << c.count;
}

// The image model's row, in any case, is not listed by name. Its image count fills "Images" and
// its input tokens join the totals: 40 plus 100 gives 140. The level can come from cost alone.
// Another month gives "No model usage yet.", and an empty id prints with nothing before the colon.
TEST(UsageWindowText, DetailsOfTheMonth)
{
    const struct {
        const char* what;
        const char16_t* file;
        const char16_t* level;
        const char16_t* text;
    } cases[] = {
        {"the example month", u"2026-07\n450000\ngpt-5.6-luna|52000|18000|0\ngpt-image-2.5-flare|120|0|3\n",
         u"Moderate", u"gpt-5.6-luna: 52k in / 18k out\rImages: 3\r\rTotal tokens: 70k (52k input / 18k output)"},
        {"no file", u"", u"Low", u"No model usage yet.\rImages: 0\r\rTotal tokens: 0 (0 input / 0 output)"},
        {"another month", u"2026-06\n5000000\na|1|1|1\n", u"Low",
         u"No model usage yet.\rImages: 0\r\rTotal tokens: 0 (0 input / 0 output)"},
        {"image rows in capitals; blank lines; a short row",
         u"2026-07\r\n0\r\n\r\nGPT-IMAGE-2.5-FLARE|40|0|2\r\n"
         u"   \r\nmine|100\r\n",
         u"Low", u"mine: 100 in / 0 out\rImages: 2\r\rTotal tokens: 140 (140 input / 0 output)"},
        {"cost alone makes it High", u"2026-07\n1000000\ngpt-5|10|10|0\n", u"High",
         u"gpt-5: 10 in / 10 out\rImages: 0\r\rTotal tokens: 20 (10 input / 10 output)"},
        {"an empty model id", u"2026-07\n0\n|5|5|0\n", u"Low",
         u": 5 in / 5 out\rImages: 0\r\rTotal tokens: 10 (5 input / 5 output)"},
    };
    for (const auto& c : cases) {
        const usage::Details d = usage::usageDetails(usage::readMonth(QString::fromUtf16(c.file), July));
        EXPECT_EQ(d.level, QString::fromUtf16(c.level)) << c.what;
        EXPECT_EQ(d.text, QString::fromUtf16(c.text)) << c.what;
    }
}
