#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Files {
namespace {
void setAttribute(const QString& path, const char* name, const QByteArray& value)
{
    const QByteArray p = QFile::encodeName(path);
    // Most calls find the attribute as it should be (a conversation gets its codes again on every entry):
    // reading is cheaper than a write, which the file system journals.
    char current[64];
    const ssize_t n = ::getxattr(p.constData(), name, current, sizeof current);
    if (n == value.size() && std::memcmp(current, value.constData(), size_t(n)) == 0)
        return;
    ::setxattr(p.constData(), name, value.constData(), size_t(value.size()), 0);
}

QByteArray attribute(const QString& path, const char* name)
{
    const QByteArray p = QFile::encodeName(path);
    char buffer[64];
    const ssize_t n = ::getxattr(p.constData(), name, buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}
} // namespace

QString makePrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return {};
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !QFileInfo(parent).isDir()) {
        if (QString reason = makePrivateFolder(parent); !reason.isEmpty())
            return reason;
    }
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0) {
        const int error = errno;
        if (!(error == EEXIST && QFileInfo(path).isDir()))
            return QString::fromLocal8Bit(std::strerror(error));
    }
    return {};
}

QString makeOwnFolder(const QString& path)
{
    if (QString reason = makePrivateFolder(path); !reason.isEmpty())
        return reason;
    // Someone else may have made it first, or put a link in its place.
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("it is a link, not a folder");
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return QStringLiteral("the folder belongs to someone else");
    if ((info.st_mode & 0777) != 0700 && ::chmod(name.constData(), 0700) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

bool isPlainFile(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

namespace {
enum class TooLarge { Truncate, Refuse };

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString notRegular(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("it is a link, not a file");
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    return QStringLiteral("it is not a regular file");
}

WholeFile readRegular(const QString& path, qint64 maxBytes, Links links, TooLarge tooLarge)
{
    WholeFile result;
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a FIFO or a device could wait, or do something.
    struct stat before {};
    const bool follow = links == Links::Follow;
    if ((follow ? ::stat(name.constData(), &before) : ::lstat(name.constData(), &before)) != 0) {
        const int error = errno;
        const bool linked = follow && ::lstat(name.constData(), &before) == 0;
        result.exists = !(error == ENOENT || error == ENOTDIR) || linked;
        result.leadsNowhere = linked && error == ENOENT;
        result.error = systemReason(error);
        return result;
    }
    result.exists = true;
    if (!S_ISREG(before.st_mode)) {
        result.error = notRegular(before.st_mode);
        return result;
    }
    const qint64 limit = std::max<qint64>(maxBytes, 0);
    const auto refuseAsTooLarge = [&result, limit] {
        result.tooLarge = true;
        result.error = QStringLiteral("it is larger than %1 bytes, more than such a file ever holds").arg(limit);
        return result;
    };
    if (tooLarge == TooLarge::Refuse && before.st_size > limit)
        return refuseAsTooLarge();
    const int fd = ::open(name.constData(), O_RDONLY | (follow ? 0 : O_NOFOLLOW) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.error = systemReason(errno);
        return result;
    }
    // The same file still: nothing was swapped in between.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev ||
        opened.st_ino != before.st_ino) {
        ::close(fd);
        result.error = QStringLiteral("it changed while it was opened");
        return result;
    }
    // One byte more than allowed is asked for, so a file that grew since it was looked at is still refused.
    const qint64 wanted = tooLarge == TooLarge::Refuse ? limit + 1 : limit;
    QByteArray bytes(qsizetype(std::min<qint64>(wanted, opened.st_size + 1)), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = systemReason(errno);
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        filled += n;
    }
    ::close(fd);
    if (filled > limit) {
        if (tooLarge == TooLarge::Refuse)
            return refuseAsTooLarge();
        filled = qsizetype(limit);
    }
    bytes.truncate(filled);
    result.bytes = std::move(bytes);
    return result;
}
} // namespace

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes)
{
    return readRegular(path, maxBytes, Links::Refuse, TooLarge::Truncate).bytes;
}

WholeFile readWholeFile(const QString& path, qint64 maxBytes, Links links)
{
    return readRegular(path, maxBytes, links, TooLarge::Refuse);
}

namespace {

// What the test seam leaves of the disk: -1 while there is no seam.
std::atomic<qint64> spaceLeft{-1};

QString errnoReason(int error) { return qt_error_string(error); }

// Every byte through the descriptor, or the reason the device refused one.
QString writeAll(int fd, QByteArrayView bytes)
{
    const char* at = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 room = spaceLeft.load();
        const qint64 wanted = room < 0 ? left : std::min(left, room);
        if (wanted == 0)
            return errnoReason(ENOSPC);
        const ssize_t n = ::write(fd, at, size_t(wanted));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errnoReason(errno);
        if (room >= 0)
            spaceLeft.fetch_sub(n);
        at += n;
        left -= n;
    }
    return {};
}

// Qt's buffer first, then the bytes straight to the file: a failure shows here, not later in a close that
// nobody checks.
QString writeThrough(QFileDevice& file, QByteArrayView bytes)
{
    if (!file.flush())
        return file.errorString();
    return writeAll(file.handle(), bytes);
}

std::mutex flushHookMutex;
std::function<void()> flushHook;

QString syncToDisk(QFileDevice& file)
{
    std::function<void()> hook;
    {
        std::lock_guard lock(flushHookMutex);
        hook = flushHook;
    }
    if (hook)
        hook();
    while (::fsync(file.handle()) != 0) {
        if (errno != EINTR)
            return errnoReason(errno);
    }
    return {};
}

mode_t modeOf(QFileDevice::Permissions permissions)
{
    const struct {
        QFileDevice::Permissions qt;
        mode_t mode;
    } bits[] = {
        {QFileDevice::ReadOwner | QFileDevice::ReadUser, S_IRUSR},
        {QFileDevice::WriteOwner | QFileDevice::WriteUser, S_IWUSR},
        {QFileDevice::ExeOwner | QFileDevice::ExeUser, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP},
        {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},
        {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH},
    };
    mode_t mode = 0;
    for (const auto& bit : bits) {
        if (permissions & bit.qt)
            mode |= bit.mode;
    }
    return mode;
}

// The folder a link (or a chain of them) that leads nowhere would have its file made in.
QString folderWhereLinkLeads(const QString& path)
{
    QFileInfo end(path);
    for (int hops = 0; hops < 40 && end.isSymLink(); ++hops)
        end = QFileInfo(end.symLinkTarget());
    return end.absolutePath();
}

// Why what is at the path must not be replaced; "" when it may be, or when nothing is there yet.
QString whyNotReplaced(const QByteArray& name, Links links)
{
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return {};
    if (links == Links::Refuse)
        return notRegular(info.st_mode);
    if (::stat(name.constData(), &info) != 0) {
        // A link that leads nowhere yet: the write makes the file it names, in a folder that must be there.
        const int error = errno;
        if (error != ENOENT)
            return errnoReason(error);
        const QString folder = folderWhereLinkLeads(QFile::decodeName(name));
        if (!QFileInfo(folder).isDir())
            return QStringLiteral("the folder \"%1\", where the link leads, does not exist").arg(folder);
        return {};
    }
    return S_ISREG(info.st_mode) ? QString() : notRegular(info.st_mode);
}

// The new copy of an existing file gets that file's mode, and its owner and group where the user may give
// them. Qt copies the mode only as it reads it, which for root has every file writable: a read-only file
// came back 0644.
QString keepOwnerAndMode(int fd, const struct stat& existing)
{
    struct stat copy {};
    if (::fstat(fd, &copy) != 0)
        return errnoReason(errno);
    // Best effort: only root gives a file away, and a user gives it only a group he is in; else it stays his.
    if ((copy.st_uid != existing.st_uid || copy.st_gid != existing.st_gid) &&
        ::fchown(fd, existing.st_uid, existing.st_gid) != 0 && copy.st_gid != existing.st_gid) {
        [[maybe_unused]] const int groupOnly = ::fchown(fd, uid_t(-1), existing.st_gid);
    }
    if (::fchmod(fd, existing.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) != 0)
        return errnoReason(errno);
    return {};
}

} // namespace

AtomicFile::AtomicFile(const QString& path, QFileDevice::Permissions permissions, Links links)
    : m_file(std::make_unique<QSaveFile>(path))
{
    const QByteArray name = QFile::encodeName(path);
    if (QString reason = whyNotReplaced(name, links); !reason.isEmpty()) {
        fail(reason);
        return;
    }
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(m_file->errorString());
        return;
    }
    // The copy replaces whatever the path led to when it was opened: a link put in the file's place
    // meanwhile is caught here, before anything is written.
    if (QString reason = whyNotReplaced(name, links); !reason.isEmpty()) {
        fail(reason);
        return;
    }
    struct stat existing {};
    if (::stat(name.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        fail(keepOwnerAndMode(m_file->handle(), existing));
    else
        m_file->setPermissions(permissions);
}

// QSaveFile drops its temporary file when destroyed without a commit.
AtomicFile::~AtomicFile() = default;

bool AtomicFile::write(QByteArrayView bytes)
{
    if (m_reason.isEmpty())
        fail(writeThrough(*m_file, bytes));
    return m_reason.isEmpty();
}

void AtomicFile::fail(const QString& reason)
{
    if (m_reason.isEmpty() && !reason.isEmpty())
        m_reason = reason;
}

QString AtomicFile::commit()
{
    if (m_file->isOpen() && m_reason.isEmpty())
        fail(syncToDisk(*m_file));
    // On Qt 6.4 commit() can report success after a write that failed for lack of space, and leave an empty
    // file: only a copy checked above may replace the old one.
    if (!m_reason.isEmpty()) {
        if (m_file->isOpen()) {
            m_file->cancelWriting();
            m_file->commit();
        }
        return m_reason;
    }
    if (!m_file->commit())
        fail(m_file->errorString().isEmpty() ? QStringLiteral("the file could not be written") : m_file->errorString());
    return m_reason;
}

QString writeAtomically(const QString& path, const QByteArray& data, QFileDevice::Permissions permissions, Links links)
{
    AtomicFile file(path, permissions, links);
    file.write(data);
    return file.commit();
}

QString writeToDisk(QFileDevice& file, QByteArrayView bytes)
{
    if (QString reason = writeThrough(file, bytes); !reason.isEmpty())
        return reason;
    return syncToDisk(file);
}

QString appendWhole(const QString& path, QByteArrayView bytes, QFileDevice::Permissions permissions)
{
    const QByteArray name = QFile::encodeName(path);
    // Never through a link put in the file's place, and never waiting on a FIFO with no reader.
    constexpr int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    bool created = false;
    int fd = ::open(name.constData(), flags);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, modeOf(permissions));
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST) // made by someone else in between: appended to like any other
            fd = ::open(name.constData(), flags);
    }
    if (fd < 0) {
        const int error = errno;
        struct stat info {};
        if (error == ELOOP && ::lstat(name.constData(), &info) == 0)
            return notRegular(info.st_mode);
        return errnoReason(error);
    }
    struct stat before {};
    if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) {
        const QString reason = before.st_mode != 0 ? notRegular(before.st_mode) : errnoReason(errno);
        ::close(fd);
        return reason;
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    const QString reason = writeThrough(file, bytes);
    if (reason.isEmpty())
        return {};
    // Half an entry would be read as part of the conversation: the file goes back to its old end.
    if (::ftruncate(file.handle(), before.st_size) != 0)
        return reason;
    file.close();
    if (created)
        QFile::remove(path);
    return reason;
}

NewFile createNewFile(const QString& path, QFileDevice::Permissions permissions)
{
    NewFile result;
    // O_EXCL fails on anything at the path, a link that leads nowhere included, and is atomic across
    // processes.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, modeOf(permissions));
    if (fd >= 0) {
        ::close(fd);
        result.created = true;
    } else if (errno == EEXIST) {
        result.taken = true;
    } else {
        result.error = errnoReason(errno);
    }
    return result;
}

ScopedFullDisk::ScopedFullDisk(qint64 bytesLeft) : m_previous(spaceLeft.exchange(std::max<qint64>(bytesLeft, 0))) {}

ScopedFullDisk::~ScopedFullDisk() { spaceLeft.store(m_previous); }

ScopedFlushHook::ScopedFlushHook(std::function<void()> hook)
{
    std::lock_guard lock(flushHookMutex);
    m_previous = std::exchange(flushHook, std::move(hook));
}

ScopedFlushHook::~ScopedFlushHook()
{
    std::lock_guard lock(flushHookMutex);
    flushHook = std::move(m_previous);
}

void setTypeAndCreator(const QString& path, const QByteArray& type, const QByteArray& creator)
{
    setAttribute(path, "user.orvane.type", type);
    setAttribute(path, "user.orvane.creator", creator);
}

QByteArray typeCode(const QString& path) { return attribute(path, "user.orvane.type"); }

QByteArray creatorCode(const QString& path) { return attribute(path, "user.orvane.creator"); }

void setInvisible(const QString& path, bool invisible)
{
    setAttribute(path, "user.orvane.invisible", invisible ? QByteArray("1") : QByteArray("0"));
}

bool isInvisible(const QString& path) { return attribute(path, "user.orvane.invisible") == "1"; }

} // namespace Files
