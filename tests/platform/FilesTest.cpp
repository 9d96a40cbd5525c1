// The one reader of settings and data files: only a regular file, never a wait, never more than its bound.
#include "OrvaneTest.h"

#include "platform/Files.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class FilesTest : public OrvaneTest {
protected:
    QString path(const QString& name) const { return prefsFolder() + u'/' + name; }

    void plant(const QString& name, const QByteArray& bytes) const
    {
        ASSERT_EQ(Files::writeAtomically(path(name), bytes), QString());
    }
    void link(const QString& name, const QString& target) const
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(name)).constData()), 0);
    }
};

} // namespace

// What each kind of path gives: a regular file its bytes; a FIFO, a device, a folder, a link or a file over
// the bound nothing, with the reason. A writer that never comes would hold a FIFO's open or read for ever,
// so a FIFO refused here is one never opened.
TEST_F(FilesTest, ReadsOnlyARegularFileWithinItsBound)
{
    plant(u"plain"_s, "key=value\n");
    plant(u"empty"_s, {});
    plant(u"large"_s, QByteArray(101, 'x'));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"fifo"_s)).constData(), 0600), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(path(u"folder"_s)).constData(), 0700), 0);
    link(u"link"_s, path(u"plain"_s));
    // A file of 2 GB that takes no room: refused for its size before anything is read or allocated.
    {
        QFile huge(path(u"huge"_s));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(2) * 1024 * 1024 * 1024));
    }

    const struct {
        const char* name;
        QString path;
        bool exists;
        std::optional<QByteArray> bytes;
        QString error;
        bool tooLarge = false;
    } cases[] = {
        {"a regular file", path(u"plain"_s), true, "key=value\n", {}},
        {"an empty file", path(u"empty"_s), true, QByteArray(), {}},
        {"exactly the bound", path(u"large"_s), true, QByteArray(101, 'x'), {}},
        {"missing", path(u"missing"_s), false, std::nullopt, u"No such file or directory"_s},
        {"in a missing folder", path(u"missing/file"_s), false, std::nullopt, u"No such file or directory"_s},
        {"a FIFO", path(u"fifo"_s), true, std::nullopt, u"it is not a regular file"_s},
        {"a device", u"/dev/zero"_s, true, std::nullopt, u"it is not a regular file"_s},
        {"a folder", path(u"folder"_s), true, std::nullopt, u"it is a folder, not a file"_s},
        {"a link", path(u"link"_s), true, std::nullopt, u"it is a link, not a file"_s},
        {"a sparse 2 GB file", path(u"huge"_s), true, std::nullopt,
         u"it is larger than 101 bytes, more than such a file ever holds"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Files::WholeFile file = Files::readWholeFile(c.path, 101);
        EXPECT_EQ(file.exists, c.exists);
        EXPECT_EQ(file.bytes, c.bytes);
        EXPECT_EQ(file.error, c.error);
        EXPECT_EQ(file.tooLarge, c.tooLarge);
    }
    // One byte over the bound is refused whole, not cut.
    EXPECT_TRUE(Files::readWholeFile(path(u"large"_s), 100).tooLarge);
    // The head of a file, for a reader that wants only that, is cut at the bound instead.
    EXPECT_EQ(Files::readRegularFile(path(u"large"_s), 10), QByteArray(10, 'x'));
    EXPECT_EQ(Files::readRegularFile(path(u"fifo"_s), 10), std::nullopt);
}

// A path the user named himself may be a link: what it points to is read, and must be a regular file too.
TEST_F(FilesTest, FollowsALinkOnlyWhenAsked)
{
    plant(u"target"_s, "pem");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"fifo"_s)).constData(), 0600), 0);
    link(u"to-file"_s, path(u"target"_s));
    link(u"to-fifo"_s, path(u"fifo"_s));
    link(u"dangling"_s, path(u"gone"_s));

    EXPECT_EQ(Files::readWholeFile(path(u"to-file"_s), 100, Files::Links::Follow).bytes, QByteArray("pem"));
    const Files::WholeFile fifo = Files::readWholeFile(path(u"to-fifo"_s), 100, Files::Links::Follow);
    EXPECT_EQ(fifo.bytes, std::nullopt);
    EXPECT_EQ(fifo.error, u"it is not a regular file"_s);
    const Files::WholeFile dangling = Files::readWholeFile(path(u"dangling"_s), 100, Files::Links::Follow);
    EXPECT_TRUE(dangling.exists);
    EXPECT_EQ(dangling.bytes, std::nullopt);
}
