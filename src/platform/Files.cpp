#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace Files {
namespace {
void setAttribute(const QString& path, const char* name, const QByteArray& value)
{
    const QByteArray p = QFile::encodeName(path);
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
