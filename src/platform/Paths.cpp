/*
 * Gives the preferences and temporary folders from Qt's standard locations, unless a test has set
 * an override. An empty override means none is set. The private folder sits inside the temporary
 * folder, is named after the user id, and is made through Files::makeOwnFolder.
 */
#include "platform/Paths.h"

#include "platform/Files.h"

#include <QDir>
#include <QStandardPaths>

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
    // For example, user id 1000 with the temporary folder /tmp gives /tmp/orvane-1000.
    const QString folder = temporaryFolder() + u"/orvane-"_s + QString::number(::getuid());
    if (const QString error = Files::makeOwnFolder(folder); !error.isEmpty()) {
        if (reason)
            *reason = error;
        return {};
    }
    return folder;
}
} // namespace Paths
