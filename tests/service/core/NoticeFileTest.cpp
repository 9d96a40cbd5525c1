#include "OrvaneTest.h"

#include "service/core/NoticeFile.h"
#include "service/core/ServiceCoreGlobals.h"

using namespace Qt::Literals::StringLiterals;
using service::decideNotice;
using service::parseNoticeRecords;

namespace {

// "key=value|key=value" for a readable comparison of parsed records.
QString printed(const service::NoticeRecords& r)
{
    QStringList lines;
    for (qsizetype i = 0; i < r.keys.size(); ++i)
        lines.append(r.keys[i] + u'=' + r.values.value(i));
    return lines.join(u'|');
}

// The local version the cases are written for, whatever this build's version is.
service::NoticeOutcome decide(const QString& text) { return decideNotice(parseNoticeRecords(text), u"2.8"_s); }

} // namespace

// Records split at the first colon and end at CR, else LF, else the end; keys and values are trimmed of
// blanks, tabs and line ends; further colons stay in the value.
TEST(NoticeRecordsTest, SplitsRecordsAsTheMakersFileIsWritten)
{
    struct Case {
        const char* name;
        QString text;
        QString records;
    };
    const Case cases[] = {
        {"CR ends", u"currentX: 2.8.1\rxUrl: http://a/b\r"_s, u"currentX=2.8.1|xUrl=http://a/b"_s},
        {"LF ends only", u"currentX: 2.8.1\nxUrl: x\n"_s, u"currentX=2.8.1|xUrl=x"_s},
        // The reply handling turns CR LF into CR CR: an empty line between records does no harm.
        {"CR CR ends", u"currentX: 2.8.1\r\rxUrl: x\r\r"_s, u"currentX=2.8.1|xUrl=x"_s},
        {"no final line end", u"a:1\rb:2"_s, u"a=1|b=2"_s},
        {"blanks and tabs around", u" \tCURRENTX \t:\t 2.8.1  \r"_s, u"CURRENTX=2.8.1"_s},
        {"colons kept in the value", u"xUrl: https://host:8080/a?b=c:d\r"_s, u"xUrl=https://host:8080/a?b=c:d"_s},
        {"a line without a colon joins the next key", u"stray line\rcurrentX: 2.8.1\r"_s,
         u"stray line\rcurrentX=2.8.1"_s},
        {"text after the last colon-less line is dropped", u"a:1\rtrailing words"_s, u"a=1"_s},
        {"empty text", u""_s, u""_s},
        {"one character", u":"_s, u""_s},
        {"empty value", u"serverMessage:\r"_s, u"serverMessage="_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printed(parseNoticeRecords(c.text)), c.records);
    }
}

// Keys compare without case and the first record counts.
TEST(NoticeRecordsTest, FindKeyIgnoresCaseAndTakesTheFirst)
{
    const QStringList keys{u"xUrl"_s, u"CurrentX"_s, u"currentx"_s};
    EXPECT_EQ(Globals::FindKey(keys, u"currentX"_s), 1);
    EXPECT_EQ(Globals::FindKey(keys, u"XURL"_s), 0);
    EXPECT_EQ(Globals::FindKey(keys, u"lockApplication"_s), -1);
    EXPECT_EQ(Globals::FindKey({}, u"x"_s), -1);

    EXPECT_EQ(parseNoticeRecords(u"currentX: 2.9\rCURRENTX: 2.0\r"_s).value(u"currentx"_s), u"2.9"_s);
}

// The version is read with its first "." removed and its quotes dropped, as the longest leading number,
// and compared with the local version's number (28 for a local "2.8").
TEST(NoticeRecordsTest, VersionComparisonReadsTheFirstDotAway)
{
    struct Case {
        const char* version;
        double number;
        bool offers;
    };
    const Case cases[] = {
        {"2.8.1", 28.1, true},  {"2.8", 28, false}, {"2.7.9", 27.9, false}, {"2.10.0", 210, true},
        {"2.8.10", 28.1, true}, {"3", 3, false},    {"3.0", 30, true},      {"\"2.8.1\"", 28.1, true},
        {"1.28", 128, true},    {"beta", 0, false}, {"", 0, false},         {"29abc", 29, true},
        {"-5", -5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const QString version = QString::fromUtf8(c.version);
        EXPECT_DOUBLE_EQ(service::versionNumber(version), c.number);
        EXPECT_EQ(decide(u"currentX: "_s + version + u"\rxUrl: u\r"_s).offerUpdate, c.offers);
    }
}

// The version record is what makes a notice file; the other records are cleaned before use.
TEST(NoticeRecordsTest, OutcomeCleansEveryValue)
{
    const auto full = decide(u"currentX: \"2.9.0\"\r"
                             u"currentXChangeLog: \"Faster\"<BR>Smaller<br>\r"
                             u"xUrl: \"https://example.test/dl?a=1&b=2\"\r"
                             u"serverMessage: Hello <Br>\"world\"\r"
                             u"lockApplication: \"TRUE\"\r"_s);
    EXPECT_TRUE(full.valid);
    EXPECT_TRUE(full.offerUpdate);
    EXPECT_EQ(full.changeLog, u"Faster\rSmaller\r"_s);
    EXPECT_EQ(full.updateUrl, u"https://example.test/dl?a=1&b=2"_s);
    EXPECT_EQ(full.serverMessage, u"Hello \rworld"_s);
    EXPECT_TRUE(full.lock);
    EXPECT_FALSE(full.urlKeyMissing);

    const auto bare = decide(u"currentX: 2.8\rlockApplication: yes\r"_s);
    EXPECT_TRUE(bare.valid);
    EXPECT_FALSE(bare.offerUpdate);
    EXPECT_FALSE(bare.lock);
    EXPECT_TRUE(bare.urlKeyMissing);
    EXPECT_TRUE(bare.serverMessage.isEmpty());

    EXPECT_FALSE(decide(u"<html><body>Not Found: sorry</body></html>"_s).valid);
}
