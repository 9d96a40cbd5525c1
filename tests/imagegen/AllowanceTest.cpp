#include "OrvaneTest.h"

#include "platform/BackgroundWrites.h"
#include "state/Globals.h"
#include "imagegen/ImageGlobals.h"
#include "imagegen/core/Allowance.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "settings/core/DataFolders.h"
#include "settings/core/LineFile.h"
#include "settings/SettingsGlobals.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

class ServerDateTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        ASSERT_TRUE(Globals::CreateAppDataDirectories());
        ASSERT_TRUE(Globals::CreateConfigFile());
        BackgroundWrites::settle(); // the new file is written behind the window
    }

    static QString quotaLine()
    {
        return QString::fromUtf8(readFile(DataFolders::configFile())).split(u'\n')[imagegen::QUOTA_LINE - 1];
    }

    void setQuotaLine(const QString& line)
    {
        QStringList lines = QString::fromUtf8(readFile(DataFolders::configFile())).split(u'\n');
        lines[imagegen::QUOTA_LINE - 1] = line;
        ASSERT_TRUE(Files::writeAtomically(DataFolders::configFile(), lines.join(u'\n').toUtf8()).isEmpty());
    }

    ScopedClock clock{QDateTime(QDate(2026, 3, 15), QTime(12, 0))};
};

} // namespace

// A date answer renews the allowance when the stored month is missing or another month, and otherwise
// takes the stored count (at most 24).
TEST_F(ServerDateTest, DateAnswerRenewsInANewMonth)
{
    struct Case {
        const char* name;
        QString line;
        QString serverDate;
        bool renews;
        int imagesLeft;
    };
    const Case cases[] = {
        {"same month keeps the count", u"#200503"_s, u"20260315"_s, false, 5},
        {"another month renews", u"#200503"_s, u"20260415"_s, true, 24},
        {"month compared as a number", u"#2005 3"_s, u"20260315"_s, false, 5},
        {"a count over 24 reads as 24", u"#209903"_s, u"20260301"_s, false, 24},
        {"no month renews even in the same month", u"#2005"_s, u"20260301"_s, true, 24},
        {"not a quota line renews", u"_p:"_s, u"20260301"_s, true, 24},
        {"blanks around are trimmed", u"  #200703  "_s, u"20260301"_s, false, 7},
        {"local month without a date", u"#200603"_s, u""_s, false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setQuotaLine(c.line);
        Globals::ServerDate = c.serverDate;
        Globals::ImageGenMaxTokens = 0;
        Globals::UpdateRecordedDate();
        EXPECT_EQ(Globals::ImageGenMaxTokens, c.imagesLeft);
        // A renewal writes 24 for the current month; otherwise the line stays as it was.
        EXPECT_EQ(quotaLine(), c.renews ? u"#2024"_s + imagegen::currentMonth() : c.line);
    }
}

// Without a config file the date answer changes nothing and creates nothing.
TEST_F(ServerDateTest, NoConfigFileNoChange)
{
    ASSERT_TRUE(QFile::remove(DataFolders::configFile()));
    Globals::ServerDate = u"20260415"_s;
    Globals::UpdateRecordedDate();
    EXPECT_FALSE(QFile::exists(DataFolders::configFile()));
}
