#include "settings/core/DataFolders.h"

#include "platform/BackgroundWrites.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/core/LineFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace DataFolders {

QString appDataFolder() { return Paths::preferencesFolder() + u"/OVX Data"_s; }

QString tempDataFolder() { return appDataFolder() + u"/Temp Data"_s; }

QString configFile() { return appDataFolder() + u"/config"_s; }

QByteArray newConfigContents()
{
    QStringList lines{u"_p:"_s, u"_p:"_s, u"#201012"_s, u"#20"_s + QString::number(24) + u"01"_s, u"#101011"_s};
    while (lines.size() < 81)
        lines.append(u"_p:"_s);
    return LineFile::join(lines);
}

namespace {
// The folders hold the user's conversations: only the user may read them.
QString makeFolder(const QString& path)
{
    if (Files::makePrivateFolder(path).isEmpty())
        return {};
    return u"Orvane could not create the folder \"%1\"."_s.arg(QDir::toNativeSeparators(path)) + u"\r\r"_s +
           u"Conversations, usage figures and images can't be kept until it can be created."_s;
}
} // namespace

Outcome createFolders()
{
    const QString prefs = Paths::preferencesFolder();
    if (!QDir().mkpath(prefs))
        return {false, u"Orvane could not create the folder \"%1\"."_s.arg(QDir::toNativeSeparators(prefs))};
    const QString data = appDataFolder();
    for (const QString& folder : {data, tempDataFolder()}) {
        if (QString problem = makeFolder(folder); !problem.isEmpty())
            return {false, problem};
    }
    // Hidden again at every start, should the user have made it visible.
    if (!Files::isInvisible(data))
        Files::setInvisible(data, true);
    return {true, {}};
}

Outcome createConfigFile()
{
    const QString path = configFile();
    // An existing file is never checked or repaired, however short it is.
    if (QFileInfo::exists(path) || BackgroundWrites::intended(path))
        return {true, {}};
    // Without the folder there is nothing to write into; creating it has already been reported.
    if (!QFileInfo(appDataFolder()).isDir())
        return {false, {}};
    // Written behind the window (a flush to disk can take seconds); a failure is told as every such write's.
    BackgroundWrites::WriteOptions options;
    options.type = "pref";
    options.creator = "BRWK";
    // Kept after a failed write, it is made only while there is still no file: one another instance made
    // meanwhile stays as it is, and a spend kept with ours is counted in it.
    options.rebase = [](const std::optional<QByteArray>& now) { return now ? *now : newConfigContents(); };
    BackgroundWrites::writeFile(path, newConfigContents(), std::move(options));
    return {true, {}};
}

} // namespace DataFolders
