#include "platform/Paths.h"

#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace Paths {
namespace {
QString& prefsOverride()
{
    static QString folder;
    return folder;
}
QString& tempOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString preferencesFolder()
{
    if (!prefsOverride().isEmpty())
        return prefsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

void setPreferencesFolderForTests(const QString& folder) { prefsOverride() = folder; }

QString temporaryFolder() { return tempOverride().isEmpty() ? QDir::tempPath() : tempOverride(); }

void setTemporaryFolderForTests(const QString& folder) { tempOverride() = folder; }

QString privateTemporaryFolder(QString* reason)
{
    const QString folder = temporaryFolder() + u"/orvane-"_s + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    auto fail = [&](const char* what) {
        if (reason)
            *reason = QString::fromLocal8Bit(what);
        return QString();
    };
    if (const QString error = Files::makePrivateFolder(folder); !error.isEmpty()) {
        if (reason)
            *reason = error;
        return {};
    }
    // Someone else may have made it first: it must be a real folder of ours, not a link.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return fail(std::strerror(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return fail("the folder belongs to someone else");
    if ((info.st_mode & 0777) != 0700 && ::chmod(path.constData(), 0700) != 0)
        return fail(std::strerror(errno));
    return folder;
}
} // namespace Paths
