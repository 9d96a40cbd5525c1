#include "conversations/core/ConversationList.h"

#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using conversations::buildConversationPage;
using conversations::ConversationPage;

namespace {

// A name of the program's own form for the n-th second after midnight on 1 January 2026.
QString nameAt(int n)
{
    const QDateTime at = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(n);
    return at.toString(u"dd-MM-yyyy_HH+mm+ss"_s);
}

QStringList namesUpTo(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(nameAt(i));
    return names;
}

QStringList hiddenCells(const ConversationPage& page)
{
    QStringList cells;
    for (const auto& row : page.rows)
        cells.append(row.hidden);
    return cells;
}

const auto noPreview = [](const QString&) { return QString(); };

} // namespace

TEST(ConversationDateTest, ReadsTheDateAndTimeOfAName)
{
    const struct {
        const char* name;
        const char* result; // the sortable and display forms, or the date part alone
    } cases[] = {
        {"12-15-26_3+15+42_PM", "2026-12-15 15:15:42|2026-12-15 3:15:42 PM"},
        {"15-12-2026_15+30+00", "2026-12-15 15:30:00|2026-12-15 3:30:00 PM"},
        {"05-06-26_9+00+00_AM", "2026-06-05 09:00:00|2026-06-05 9:00:00 AM"},
        {"12-15-26_12+05+00_AM", "2026-12-15 00:05:00|2026-12-15 12:05:00 AM"},
        {"12-15-26_12+05+00_PM", "2026-12-15 12:05:00|2026-12-15 12:05:00 PM"},
        {"15-12-2026_00+00+07", "2026-12-15 00:00:07|2026-12-15 12:00:07 AM"},
        {"15-12-2026_12+00+00", "2026-12-15 12:00:00|2026-12-15 12:00:00 PM"},
        {"15-12-2026_9+30+00_pm", "2026-12-15 21:30:00|2026-12-15 9:30:00 PM"},
        {"15-12-2026", "2026-12-15 00:00:00|2026-12-15 12:00:00 AM"},
        {"15-12-2026_15+30+00.txt", "2026-12-15 15:30:00|2026-12-15 3:30:00 PM"},
        {"15-12_10+00+00", "15-12"},
        {"1-2-3-4_10+00+00", "1-2-3-4"},
        {"notes", "notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Globals::ConversationISODateFromFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.result));
    }
}

// Walking every page from the newest: each conversation shows once, newest first, and "Back" returns to
// the first page; also where hundreds were started within one second and differ only in their count.
TEST(ConversationPageTest, PagesCoverEveryConversationOnce)
{
    QStringList sameSecond{nameAt(0)};
    for (int n = 2; n <= 450; ++n)
        sameSecond.append(nameAt(0) + u".%1"_s.arg(n));
    const struct {
        const char* name;
        QStringList oldestFirst;
        QString newestRow;
    } cases[] = {
        {"a second each", namesUpTo(1000), u"2026-01-01 12:16:39 AM"_s},
        {"all in one second", sameSecond, u"2026-01-01 12:00:00 AM"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList names = c.oldestFirst;
        std::reverse(names.begin(), names.end()); // the folder's own order is no order
        std::rotate(names.begin(), names.begin() + 317, names.end());

        QStringList seen;
        QString key;
        ConversationPage first;
        for (int pageNumber = 0;; ++pageNumber) {
            ASSERT_LT(pageNumber, 10);
            const ConversationPage page = buildConversationPage(names, key, noPreview);
            if (pageNumber == 0)
                first = page;
            QStringList cells = hiddenCells(page);
            const bool older = cells.contains(conversations::OLDER_MARKER);
            EXPECT_EQ(cells.contains(conversations::NEWEST_MARKER), !key.isEmpty());
            cells.removeAll(conversations::OLDER_MARKER);
            cells.removeAll(conversations::NEWEST_MARKER);
            EXPECT_LE(cells.size(), conversations::PAGE_SIZE);
            seen += cells;
            if (!older)
                break;
            ASSERT_TRUE(page.nextKey);
            key = *page.nextKey;
        }
        QStringList expected = c.oldestFirst;
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(first.rows.first().text, c.newestRow);
        EXPECT_EQ(buildConversationPage(names, {}, noPreview).rows.size(), first.rows.size());
    }
}

// Conversations started within the same second are listed by their count as a number, newest first: ".10"
// after ".9", the name without a count the oldest of its second. Other names keep the order of their text.
TEST(ConversationPageTest, CountsAreOrderedAsNumbers)
{
    const QString second = u"15-12-2026_15+30+00"_s;
    const QStringList newestFirst{
        u"notes.10"_s,
        u"notes.2"_s,
        u"notes"_s,
        u"15-12-2026_15+30+01"_s,
        second + u".txt"_s,
        second + u".100"_s,
        second + u".13"_s,
        second + u".11"_s,
        second + u".10"_s,
        second + u".010"_s, // the same count, told apart by its text
        second + u".9"_s,
        second + u".3"_s,
        second + u".2"_s,
        second,
        u"15-12-2026_15+29+59.10"_s,
        u"15-12-2026_15+29+59.2"_s,
    };
    QStringList names = newestFirst;
    std::sort(names.begin(), names.end()); // the order of their text, ".10" before ".2"
    EXPECT_EQ(hiddenCells(buildConversationPage(names, {}, noPreview)), newestFirst);
}

TEST(ConversationPageTest, PagingRowsAtTheEdges)
{
    const struct {
        const char* name;
        int count;
        bool afterFirstPage;
        int conversationRows;
        bool older;
        bool back;
    } cases[] = {
        {"exactly one page", 200, false, 200, false, false},
        {"one more than a page", 201, false, 200, true, false},
        {"the one older conversation", 201, true, 1, false, true},
        {"nothing older", 200, true, 0, false, true},
        {"empty folder", 0, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList names = namesUpTo(c.count);
        QString key;
        if (c.afterFirstPage)
            key = buildConversationPage(names, {}, noPreview).nextKey.value_or(QString());
        const ConversationPage page = buildConversationPage(names, key, noPreview);
        QStringList cells = hiddenCells(page);
        EXPECT_EQ(cells.contains(conversations::OLDER_MARKER), c.older);
        EXPECT_EQ(cells.contains(conversations::NEWEST_MARKER), c.back);
        cells.removeAll(conversations::OLDER_MARKER);
        cells.removeAll(conversations::NEWEST_MARKER);
        EXPECT_EQ(cells.size(), c.conversationRows);
        if (c.older) {
            EXPECT_EQ(page.rows.at(c.conversationRows).text, u"Older conversations..."_s);
        }
        if (c.back) {
            EXPECT_EQ(page.rows.last().text, u"Back to newest conversations"_s);
        }
        if (c.count == 201 && c.afterFirstPage) {
            EXPECT_EQ(cells.first(), nameAt(0));
        }
    }
}

// Every row keeps its own file name, also where the name gives no date or reads like another name.
TEST(ConversationPageTest, RowsKeepTheirFileNames)
{
    const QStringList names{u"15-12-2026_15+30+00"_s, u"my notes"_s, u"a|b|c"_s, u"15-12-2026_15+30+00_PM"_s, u"x_y"_s};
    int asked = 0;
    const ConversationPage page = buildConversationPage(names, {}, [&asked](const QString& name) {
        ++asked;
        return name == u"15-12-2026_15+30+00"_s ? u"hello there"_s : QString();
    });
    QStringList rows;
    for (const auto& row : page.rows)
        rows.append(row.text + u" => "_s + row.hidden);
    EXPECT_EQ(rows, (QStringList{
                        u"x|x_y => x_y"_s,
                        u"my notes|my notes => my notes"_s,
                        u"a|b|c|a|b|c => a|b|c"_s,
                        u"2026-12-15 3:30:00 PM => 15-12-2026_15+30+00_PM"_s,
                        u"2026-12-15 3:30:00 PM - hello there... => 15-12-2026_15+30+00"_s,
                    }));
    EXPECT_EQ(asked, 2); // previews are looked up for dated rows only
}

// The walk lists each visible item once: dot-names and items flagged invisible stay out, links are items.
TEST(ConversationFolderTest, VisibleItemsOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto make = [&](const QString& name) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    make(u".hidden"_s);
    make(u"a"_s);
    make(u"flagged"_s);
    Files::setInvisible(dir.filePath(u"flagged"_s), true);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"sub"_s));
    ASSERT_TRUE(QFile::link(u"/nonexistent/target"_s, dir.filePath(u"dangling"_s)));

    QStringList names = conversations::visibleItems(dir.path());
    names.sort();
    QStringList expected{u"a"_s, u"dangling"_s, u"sub"_s};
    if (!Files::isInvisible(dir.filePath(u"flagged"_s)))
        expected.insert(2, u"flagged"_s); // a file system without extended attributes has no invisible flag
    EXPECT_EQ(names, expected);
}
