// The one reader of settings and data files: only a regular file, never a wait, never more than its bound;
// and what a link in a file's place means to the writers.
#include "OrvaneTest.h"

#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <vector>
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
    link(u"loop-a"_s, path(u"loop-b"_s));
    link(u"loop-b"_s, path(u"loop-a"_s));

    EXPECT_EQ(Files::readWholeFile(path(u"to-file"_s), 100, Files::Links::Follow).bytes, QByteArray("pem"));
    const Files::WholeFile fifo = Files::readWholeFile(path(u"to-fifo"_s), 100, Files::Links::Follow);
    EXPECT_EQ(fifo.bytes, std::nullopt);
    EXPECT_EQ(fifo.error, u"it is not a regular file"_s);
    const Files::WholeFile dangling = Files::readWholeFile(path(u"dangling"_s), 100, Files::Links::Follow);
    EXPECT_TRUE(dangling.exists);
    EXPECT_TRUE(dangling.leadsNowhere);
    EXPECT_EQ(dangling.bytes, std::nullopt);
    // A loop leads nowhere either, but no file can ever be made there: it is unreadable, with the reason.
    const Files::WholeFile loop = Files::readWholeFile(path(u"loop-a"_s), 100, Files::Links::Follow);
    EXPECT_TRUE(loop.exists);
    EXPECT_FALSE(loop.leadsNowhere);
    EXPECT_EQ(loop.error, u"Too many levels of symbolic links"_s);
    EXPECT_FALSE(Files::readWholeFile(path(u"missing"_s), 100, Files::Links::Follow).leadsNowhere);
}

namespace {
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

bool isLink(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}
} // namespace

// The program's own files are never written through a link put in their place: each writer refuses it, says
// why, and leaves the link and what it leads to as they were. A folder above the file that is a link (the
// user moved it elsewhere) is not looked at, and keeps working.
TEST_F(FilesTest, OwnFilesRefuseALinkInTheirPlace)
{
    const struct {
        const char* name;
        std::function<QString(const QString& path)> write;
    } writers[] = {
        {"whole file", [](const QString& path) { return Files::writeAtomically(path, "new"); }},
        {"in pieces",
         [](const QString& path) {
             Files::AtomicFile file(path);
             file.write("ne");
             file.write("w");
             return file.commit();
         }},
        {"appended", [](const QString& path) { return Files::appendWhole(path, "new"); }},
    };
    ASSERT_TRUE(QDir().mkpath(path(u"moved"_s)));
    link(u"folder-link"_s, path(u"moved"_s));
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        plant(u"outside"_s, "13 bytes here");
        link(u"own"_s, path(u"outside"_s));

        EXPECT_EQ(w.write(path(u"own"_s)), u"it is a link, not a file"_s);
        EXPECT_TRUE(isLink(path(u"own"_s)));
        EXPECT_EQ(contentOf(path(u"outside"_s)), QByteArray("13 bytes here"));
        EXPECT_EQ(QDir(prefsFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
            << "a temporary file was left behind";

        const QString throughFolder = path(u"folder-link/own"_s);
        EXPECT_EQ(w.write(throughFolder), QString());
        EXPECT_EQ(contentOf(path(u"moved/own"_s)), QByteArray("new"));
        ASSERT_TRUE(QFile::remove(path(u"own"_s)));
        ASSERT_TRUE(QFile::remove(path(u"moved/own"_s)));
    }
}

// A link the user keeps in place of his own file is followed on a write too: the link stays and the file it
// leads to (through a relative link, or a chain of them) holds the new bytes and keeps its mode; a link that
// leads nowhere gets the file made where it leads. A link to a FIFO, a device or a folder is refused and
// nothing there is touched.
TEST_F(FilesTest, TheUsersLinkIsWrittenThrough)
{
    ASSERT_TRUE(QDir().mkpath(path(u"dotfiles"_s)));
    plant(u"dotfiles/prefs"_s, "old settings\n");
    ASSERT_TRUE(QFile::setPermissions(path(u"dotfiles/prefs"_s),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    ASSERT_EQ(::symlink("dotfiles/prefs", QFile::encodeName(path(u"relative"_s)).constData()), 0);
    link(u"chain"_s, path(u"relative"_s));
    link(u"dangling"_s, path(u"dotfiles/new"_s));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"fifo"_s)).constData(), 0600), 0);
    link(u"to-fifo"_s, path(u"fifo"_s));
    link(u"to-device"_s, u"/dev/null"_s);
    link(u"to-folder"_s, path(u"dotfiles"_s));

    for (const QString& name : {u"relative"_s, u"chain"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray fresh = "saved through " + name.toUtf8() + '\n';
        EXPECT_EQ(Files::writeAtomically(path(name), fresh, Files::PrivateFile, Files::Links::Follow), QString());
        EXPECT_TRUE(isLink(path(name)));
        EXPECT_TRUE(isLink(path(u"relative"_s)));
        EXPECT_EQ(contentOf(path(u"dotfiles/prefs"_s)), fresh);
        EXPECT_EQ(QFile::permissions(path(u"dotfiles/prefs"_s)) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        EXPECT_EQ(Files::readWholeFile(path(name), 100, Files::Links::Follow).bytes, fresh);
    }

    EXPECT_EQ(Files::writeAtomically(path(u"dangling"_s), "made", Files::PrivateFile, Files::Links::Follow), QString());
    EXPECT_TRUE(isLink(path(u"dangling"_s)));
    EXPECT_EQ(contentOf(path(u"dotfiles/new"_s)), QByteArray("made"));
    EXPECT_EQ(QFile::permissions(path(u"dotfiles/new"_s)) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              Files::PrivateFile);

    // A loop would have had Qt put a file in the place of the first link; a folder that isn't there can't
    // take the file.
    link(u"loop-a"_s, path(u"loop-b"_s));
    link(u"loop-b"_s, path(u"loop-a"_s));
    link(u"into-nothing"_s, path(u"elsewhere/dotfiles/prefs"_s));
    link(u"chain-into-nothing"_s, path(u"into-nothing"_s));
    const struct {
        const char* name;
        QString reason;
    } refused[] = {
        {"to-fifo", u"it is not a regular file"_s},
        {"to-device", u"it is not a regular file"_s},
        {"to-folder", u"it is a folder, not a file"_s},
        {"loop-a", u"Too many levels of symbolic links"_s},
        {"into-nothing",
         u"the folder \"%1\", where the link leads, does not exist"_s.arg(path(u"elsewhere/dotfiles"_s))},
        {"chain-into-nothing",
         u"the folder \"%1\", where the link leads, does not exist"_s.arg(path(u"elsewhere/dotfiles"_s))},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const QString at = path(QString::fromLatin1(r.name));
        EXPECT_EQ(Files::writeAtomically(at, "x", Files::PrivateFile, Files::Links::Follow), r.reason);
        EXPECT_TRUE(isLink(at));
    }
    EXPECT_TRUE(isLink(path(u"loop-b"_s)));
    EXPECT_FALSE(QFileInfo::exists(path(u"elsewhere"_s)));
    struct stat fifo {};
    ASSERT_EQ(::lstat(QFile::encodeName(path(u"fifo"_s)).constData(), &fifo), 0);
    EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
    EXPECT_EQ(QDir(path(u"dotfiles"_s)).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A rewritten file keeps its mode, read-only included, whether it is written at its own path or through the
// user's link to it: the new copy is made with the old one's bits, not with what Qt reads of them (which for
// root has every file writable). A file the user may not write is refused, and kept as it was.
TEST_F(FilesTest, ARewrittenFileKeepsItsMode)
{
    ASSERT_TRUE(QDir().mkpath(path(u"dotfiles"_s)));
    const struct {
        const char* name;
        mode_t mode;
    } modes[] = {{"0640", 0640}, {"0604", 0604}, {"0444", 0444}, {"0400", 0400}};
    for (const auto& m : modes) {
        for (const bool linked : {false, true}) {
            SCOPED_TRACE(std::string(m.name) + (linked ? " through a link" : " at its own path"));
            const QString target = path(u"dotfiles/prefs-"_s + QString::fromLatin1(m.name));
            QFile::remove(target);
            plant(u"dotfiles/prefs-"_s + QString::fromLatin1(m.name), "old\n");
            const QByteArray targetName = QFile::encodeName(target);
            ASSERT_EQ(::chmod(targetName.constData(), m.mode), 0);
            QString written = target;
            if (linked) {
                written = path(u"link-"_s + QString::fromLatin1(m.name));
                QFile::remove(written);
                link(u"link-"_s + QString::fromLatin1(m.name), target);
            }
            const bool writable = ::access(targetName.constData(), W_OK) == 0;

            const QString reason = Files::writeAtomically(written, "new\n", Files::PrivateFile,
                                                          linked ? Files::Links::Follow : Files::Links::Refuse);
            EXPECT_EQ(reason.isEmpty(), writable) << reason.toStdString();
            EXPECT_EQ(contentOf(target), QByteArray(writable ? "new\n" : "old\n"));
            struct stat info {};
            ASSERT_EQ(::lstat(targetName.constData(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_mode & 07777, m.mode);
            EXPECT_EQ(isLink(written), linked);
        }
    }
    // The owner and group too, where they may be given: only root can give a file to someone else.
    if (::geteuid() == 0) {
        plant(u"dotfiles/theirs"_s, "old\n");
        ASSERT_EQ(::chown(QFile::encodeName(path(u"dotfiles/theirs"_s)).constData(), 65534, 65534), 0);
        link(u"theirs"_s, path(u"dotfiles/theirs"_s));
        ASSERT_EQ(Files::writeAtomically(path(u"theirs"_s), "new\n", Files::PrivateFile, Files::Links::Follow),
                  QString());
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path(u"dotfiles/theirs"_s)).constData(), &info), 0);
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65534u);
    }
}

// An append goes only to a regular file: a FIFO (with no reader, or one) and a device are refused without
// waiting, and nothing reaches them.
TEST_F(FilesTest, AppendsOnlyToARegularFile)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(u"fifo"_s)).constData(), 0600), 0);
    EXPECT_EQ(Files::appendWhole(path(u"fifo"_s), "entry"), u"No such device or address"_s);
    const int reader = ::open(QFile::encodeName(path(u"fifo"_s)).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(Files::appendWhole(path(u"fifo"_s), "entry"), u"it is not a regular file"_s);
    char buffer[8];
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0);
    ::close(reader);
    EXPECT_EQ(Files::appendWhole(u"/dev/null"_s, "entry"), u"it is not a regular file"_s);
}

// A new file is made where nothing is, private, and empty; anything already there (a file, a link that leads
// nowhere, a folder) counts as taken and is left alone. Of many threads claiming one path at once, one gets
// it, as the kernel does for processes.
TEST_F(FilesTest, ANewFileIsClaimedOnce)
{
    const Files::NewFile made = Files::createNewFile(path(u"claimed"_s));
    EXPECT_TRUE(made.created);
    EXPECT_EQ(made.error, QString());
    EXPECT_EQ(contentOf(path(u"claimed"_s)), QByteArray());
    EXPECT_EQ(QFile::permissions(path(u"claimed"_s)) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              Files::PrivateFile);

    link(u"dangling"_s, path(u"nowhere"_s));
    ASSERT_TRUE(QDir().mkpath(path(u"folder"_s)));
    for (const QString& name : {u"claimed"_s, u"dangling"_s, u"folder"_s}) {
        SCOPED_TRACE(name.toStdString());
        const Files::NewFile again = Files::createNewFile(path(name));
        EXPECT_FALSE(again.created);
        EXPECT_TRUE(again.taken);
    }
    EXPECT_FALSE(QFile::exists(path(u"nowhere"_s)));
    const Files::NewFile missing = Files::createNewFile(path(u"missing/file"_s));
    EXPECT_FALSE(missing.created || missing.taken);
    EXPECT_EQ(missing.error, u"No such file or directory"_s);

    std::atomic<int> created{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { created += Files::createNewFile(path(u"raced"_s)).created ? 1 : 0; });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(created.load(), 1);
}
