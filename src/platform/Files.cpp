#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a FIFO or a device could wait, or do something.
    struct stat before {};
    if (::lstat(name.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return std::nullopt;
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // The same file still: nothing was swapped in between.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev ||
        opened.st_ino != before.st_ino) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(std::min<qint64>(std::max<qint64>(maxBytes, 0), opened.st_size)), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        filled += n;
    }
    ::close(fd);
    bytes.truncate(filled);
    return bytes;
}

QString writeAtomically(const QString& path, const QByteArray& data, QFileDevice::Permissions permissions)
{
    const bool existed = QFile::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!existed)
        file.setPermissions(permissions);
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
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
