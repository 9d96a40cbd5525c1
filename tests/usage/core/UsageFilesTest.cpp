// The usage file on disk: a record adds to the month's copy in memory and the file follows whole, in order;
// a file that couldn't be read is never written over; a change made by someone else is read again.
#include "platform/BackgroundWrites.h"
#include "platform/Files.h"
#include "usage/core/UsageFileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray contents(const QString& path)
{
    BackgroundWrites::settle(path);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The month as the program now sees it, written out as the file would be.
QString inMemory(const QString& path)
{
    bool exists = false;
    const std::optional<usage::MonthUsage> month = usage::usageFileMonth(path, u"2026-07"_s, &exists);
    if (!month)
        return u"(unreadable)"_s;
    return exists ? QString::fromUtf8(usage::fileText(u"2026-07"_s, *month)) : u"(none)"_s;
}

usage::RecordResult record(const QString& path, double input)
{
    return usage::recordUsage(path, u"2026-07"_s, u"gpt-5"_s, input, 0, 0, 10, u"1"_s);
}

} // namespace

TEST(UsageFiles, RecordsAndLeavesUnreadableFilesAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"usage"_s);
    EXPECT_EQ(usage::recordUsage(path, u"2026-07"_s, u"gpt-5"_s, 10, 5, 0, 70, u"1"_s), usage::RecordResult::Written);
    EXPECT_EQ(usage::recordUsage(path, u"2026-07"_s, u"gpt-5"_s, 1, 1, 1, 30, u"1"_s), usage::RecordResult::Written);
    EXPECT_EQ(contents(path), "2026-07\n100\ngpt-5|11|6|1\n");

    // There but unreadable (a folder in its place reads as nothing): nothing is written over it.
    const QString folder = dir.filePath(u"folder"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(record(folder, 1), usage::RecordResult::Unreadable);
    BackgroundWrites::settle();
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // Too large to be ours: left alone too.
    const QString big = dir.filePath(u"big"_s);
    ASSERT_TRUE(Files::writeAtomically(big, QByteArray(usage::MaxFileBytes + 1, 'x')).isEmpty());
    EXPECT_EQ(record(big, 1), usage::RecordResult::Unreadable);
    EXPECT_EQ(contents(big).size(), usage::MaxFileBytes + 1);

    // A folder that isn't there: nothing written, nothing made; the record stays in memory.
    const QString nowhere = dir.filePath(u"missing/usage"_s);
    EXPECT_EQ(record(nowhere, 1), usage::RecordResult::Written);
    EXPECT_EQ(contents(nowhere), "");
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_EQ(inMemory(nowhere), u"2026-07\n10\ngpt-5|1|0|0\n"_s);
}

// Records come back from memory at once; the file follows in the order they were made, and every one of them
// is in it once the writer has settled, however many came while it was held up.
TEST(UsageFiles, RecordsAreInMemoryAtOnceAndOnDiskInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"usage"_s);
    ASSERT_TRUE(Files::writeAtomically(path, "2026-07\n5\ngpt-5|1|0|0\n").isEmpty());
    BackgroundWrites::holdForTests(true);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(record(path, 2), usage::RecordResult::Written);
    EXPECT_EQ(inMemory(path), u"2026-07\n505\ngpt-5|101|0|0\n"_s);
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(before.readAll(), "2026-07\n5\ngpt-5|1|0|0\n"); // nothing written while the writer waits
    BackgroundWrites::holdForTests(false);
    EXPECT_EQ(contents(path), "2026-07\n505\ngpt-5|101|0|0\n");
}

// A file changed by someone else (another copy of the program, the user) is read again before the next
// record, so that record adds to what is there now; the program's own writes are not mistaken for that.
TEST(UsageFiles, AChangeOnDiskIsReadAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"usage"_s);
    record(path, 1);
    EXPECT_EQ(contents(path), "2026-07\n10\ngpt-5|1|0|0\n");
    EXPECT_EQ(inMemory(path), u"2026-07\n10\ngpt-5|1|0|0\n"_s);

    // Rewritten in place, and then replaced by another file.
    for (const QByteArray& elsewhere :
         {QByteArray("2026-07\n90\nother|7|0|0\n"), QByteArray("2026-07\n91\nx|7|0|0\n")}) {
        if (elsewhere.contains("other")) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(elsewhere);
        } else {
            ASSERT_TRUE(Files::writeAtomically(path, elsewhere).isEmpty());
        }
        EXPECT_EQ(inMemory(path), QString::fromUtf8(elsewhere));
    }
    record(path, 1);
    EXPECT_EQ(contents(path), "2026-07\n101\nx|7|0|0\ngpt-5|1|0|0\n");

    QFile::remove(path);
    EXPECT_EQ(inMemory(path), u"(none)"_s);
}
