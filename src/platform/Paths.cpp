#include "platform/Paths.h"

#include <QDir>
#include <QStandardPaths>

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
} // namespace Paths
