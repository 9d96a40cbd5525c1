// The usage file on disk: a record reads, adds and rewrites it whole, and never writes over totals it
// couldn't read.
#include "platform/Files.h"
#include "usage/core/UsageFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(UsageFiles, RecordsAndLeavesUnreadableFilesAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"usage"_s);
    EXPECT_EQ(usage::recordInFile(path, u"2026-07"_s, u"gpt-5"_s, 10, 5, 0, 70, u"1"_s), usage::RecordResult::Written);
    EXPECT_EQ(usage::recordInFile(path, u"2026-07"_s, u"gpt-5"_s, 1, 1, 1, 30, u"1"_s), usage::RecordResult::Written);
    EXPECT_EQ(contents(path), "2026-07\n100\ngpt-5|11|6|1\n");

    // There but unreadable (a folder in its place reads as nothing): nothing is written over it.
    const QString folder = dir.filePath(u"folder"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(usage::recordInFile(folder, u"2026-07"_s, u"gpt-5"_s, 1, 0, 0, 5, u"1"_s),
              usage::RecordResult::Unreadable);
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // Too large to be ours: left alone too.
    const QString big = dir.filePath(u"big"_s);
    ASSERT_TRUE(Files::writeAtomically(big, QByteArray(usage::MaxFileBytes + 1, 'x')).isEmpty());
    EXPECT_EQ(usage::recordInFile(big, u"2026-07"_s, u"gpt-5"_s, 1, 0, 0, 5, u"1"_s), usage::RecordResult::Unreadable);
    EXPECT_EQ(contents(big).size(), usage::MaxFileBytes + 1);

    // A folder that isn't there: nothing written, nothing made.
    const QString nowhere = dir.filePath(u"missing/usage"_s);
    EXPECT_EQ(usage::recordInFile(nowhere, u"2026-07"_s, u"gpt-5"_s, 1, 0, 0, 5, u"1"_s),
              usage::RecordResult::WriteFailed);
    EXPECT_FALSE(QFile::exists(nowhere));
}
