#include "service/core/AllowanceReset.h"

#include "platform/BackgroundWrites.h"
#include "platform/Files.h"
#include "platform/HttpRequestSocket.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

static void initDefaultResources() { Q_INIT_RESOURCE(defaults); }

namespace allowancereset {
namespace {

const QString PASSWORD_KEY = u"allowanceResetPassword"_s;
// A settings file of a few lines, and a token of a few words: anything much larger is not ours.
constexpr qint64 MAX_SETTINGS_SIZE = 64 * 1024;
constexpr qsizetype MAX_TOKEN_SIZE = 4096;

QByteArray shippedDefaults()
{
    initDefaultResources();
    QFile file(u":/defaults/orvane-diagnostics.conf"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of `key` in key=value lines; "#" starts a comment, blanks around key and value don't count.
QString valueOf(const QByteArray& text, const QString& key)
{
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        if (line.startsWith(u'#') || equals < 0)
            continue;
        if (line.first(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.sliced(equals + 1).trimmed();
    }
    return {};
}

} // namespace

QString settingsFilePath() { return QDir(Paths::preferencesFolder()).filePath(u"orvane-diagnostics.conf"_s); }

QString resetPassword(QString* unreadable)
{
    const QString path = settingsFilePath();
    // Made from the shipped default on first use, behind the window (a flush to disk can take seconds): until
    // it is on disk, and should it fail, the shipped value holds, as it would after a restart.
    if (const std::optional<QByteArray> queued = BackgroundWrites::intended(path))
        return valueOf(*queued, PASSWORD_KEY);
    const Files::WholeFile file = Files::readWholeFile(path, MAX_SETTINGS_SIZE, Files::Links::Follow);
    // A link to a file not made yet (in the user's dotfiles, say) gets it made where it leads.
    if (!file.exists || file.leadsNowhere) {
        const QByteArray defaults = shippedDefaults();
        BackgroundWrites::WriteOptions options;
        options.links = Files::Links::Follow;
        BackgroundWrites::writeFile(path, defaults, std::move(options));
        return valueOf(defaults, PASSWORD_KEY);
    }
    if (!file.bytes) {
        if (unreadable)
            *unreadable = file.error;
        return {};
    }
    // It holds a password: nobody else may read it, also where the user's link to it leads.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    if (QFile::permissions(path) & others)
        QFile::setPermissions(path, Files::PrivateFile);
    return valueOf(*file.bytes, PASSWORD_KEY);
}

QString tokenFrom(const TimedGetResult& result)
{
    if (!result.isComplete() || result.status != 200 || result.body.size() > MAX_TOKEN_SIZE)
        return {};
    return QString::fromUtf8(result.body);
}

bool isToken(const QString& token) { return token.toUtf8().size() > 6; }

bool allows(const QString& typed, const QString& password, const QString& remoteToken)
{
    if (!password.isEmpty() && typed.compare(password, Qt::CaseInsensitive) == 0)
        return true;
    return isToken(remoteToken) && typed.compare(remoteToken, Qt::CaseInsensitive) == 0;
}

} // namespace allowancereset
