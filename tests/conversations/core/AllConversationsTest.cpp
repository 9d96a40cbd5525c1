/*
 * Tests deleting and exporting every conversation inside a temporary root that holds a
 * conversations folder, a preview folder, an outside folder and an export target. SetUp fills them
 * with a dot-file, two dated plain conversations, a preview, a link to a file outside and an empty
 * subfolder, so each test sees plain files next to entries the code treats differently. Each test
 * checks the returned count, what is left on disk and the bytes read back.
 */
#include "conversations/core/AllConversations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class AllConversationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(u"Conversations"_s));
        ASSERT_TRUE(QDir(root.path()).mkpath(u"Conversation Index"_s));
        ASSERT_TRUE(QDir(root.path()).mkpath(u"outside"_s));
        ASSERT_TRUE(QDir(root.path()).mkpath(u"target"_s));
        write(conversations() + u"/.dot"_s, "hidden");
        write(conversations() + u"/15-12-2026_15+30+00"_s, "You:    \rone\r\r");
        write(conversations() + u"/16-12-2026_09+00+00"_s, "You:    \r\x8e\r\r");
        write(previews() + u"/15-12-2026_15+30+00"_s, "You: \rone\n");
        write(previews() + u"/.other"_s, "x");
        write(root.filePath(u"outside/secret"_s), "not a conversation");
        // The link points outside the conversations folder; DeleteAll checks that this target's
        // bytes survive, so only the link itself may go.
        ASSERT_TRUE(QFile::link(root.filePath(u"outside/secret"_s), conversations() + u"/link"_s));
        // Empty here, so DeleteAll removes it; DeleteAllCountsWhatStays puts a file inside it
        // instead.
        ASSERT_TRUE(QDir(conversations()).mkdir(u"folder"_s));
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A failed open gives an empty array, so a missing file reads the same as an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString conversations() const { return root.filePath(u"Conversations"_s); }
    QString previews() const { return root.filePath(u"Conversation Index"_s); }
    QString target() const { return root.filePath(u"target"_s); }
    static QStringList entries(const QString& folder)
    {
        // Hidden and System make dot-files and links show up too; sorting by name keeps the list
        // comparisons stable.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    QTemporaryDir root;
};

} // namespace

// Everything visible goes, links without their targets; the dot-file and the folder "Conversations" stay,
// the preview folder goes whole.
TEST_F(AllConversationsTest, DeleteAll)
{
    EXPECT_EQ(conversations::deleteAllConversations(conversations(), previews()), 0);
    EXPECT_EQ(entries(conversations()), QStringList{u".dot"_s});
    EXPECT_FALSE(QFileInfo::exists(previews()));
    EXPECT_EQ(read(root.filePath(u"outside/secret"_s)), "not a conversation");

    // Nothing left to delete, and no folders at all: nothing happens.
    EXPECT_EQ(conversations::deleteAllConversations(conversations(), previews()), 0);
    // Folders that don't exist give 0, not a failure count.
    EXPECT_EQ(conversations::deleteAllConversations(root.filePath(u"none"_s), root.filePath(u"none2"_s)), 0);
}

TEST_F(AllConversationsTest, DeleteAllCountsWhatStays)
{
    write(conversations() + u"/folder/inside"_s, "x");
    // The non-empty folder stays and is the one entry counted.
    EXPECT_EQ(conversations::deleteAllConversations(conversations(), previews()), 1);
    EXPECT_EQ(entries(conversations()), (QStringList{u".dot"_s, u"folder"_s}));
}

// Plain files only, byte for byte under their own names; an older copy in the target is replaced.
TEST_F(AllConversationsTest, ExportAll)
{
    write(target() + u"/15-12-2026_15+30+00"_s, "stale");
    EXPECT_EQ(conversations::exportAllConversations(conversations(), target()), 0);
    // Only the two dated plain files are copied: the dot-file, the link and the folder are not.
    EXPECT_EQ(entries(target()), (QStringList{u"15-12-2026_15+30+00"_s, u"16-12-2026_09+00+00"_s}));
    for (const QString& name : entries(target()))
        EXPECT_EQ(read(target() + u'/' + name), read(conversations() + u'/' + name)) << name.toStdString();

    EXPECT_EQ(conversations::exportAllConversations(root.filePath(u"none"_s), target()), 0);
}

TEST_F(AllConversationsTest, ExportAllCountsFailures)
{
    // With this folder in the way, only that one copy can fail.
    ASSERT_TRUE(QDir(target()).mkdir(u"16-12-2026_09+00+00"_s)); // a folder where a copy would go
    // A missing target makes both plain files fail, giving 2.
    EXPECT_EQ(conversations::exportAllConversations(conversations(), root.filePath(u"missing"_s)), 2);
    EXPECT_EQ(conversations::exportAllConversations(conversations(), target()), 1);
    // The other file is still copied over its stale version.
    EXPECT_EQ(read(target() + u"/15-12-2026_15+30+00"_s), "You:    \rone\r\r");
}
