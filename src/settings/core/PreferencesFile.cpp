#include "settings/core/PreferencesFile.h"

#include "platform/BackgroundWrites.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "settings/core/SettingsCoreGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace settings {
namespace {

const QString FILE_NAME = u"Orvane"_s;
// Two dozen short lines and a custom prompt: a larger file is not the program's, and is left alone.
constexpr qint64 MAX_FILE_BYTES = 4 * 1024 * 1024;

// The leading number of a text: blanks, an optional sign, digits with an optional fraction. Absent: nullopt.
std::optional<double> leadingNumber(const QString& text)
{
    static const QRegularExpression number(u"^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"_s);
    const auto match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

QString singleLine(QString value)
{
    value.replace(QChar(u'\r'), QChar(u' '));
    value.replace(QChar(u'\n'), QChar(u' '));
    return value;
}

} // namespace

PrefPairs newFilePairs()
{
    return {
        {Key::ProxyServer, {}},
        {Key::UserEmail, {}},
        {Key::AiModel, {}},
        {Key::EnterAsSend, {}},
        {Key::InitialPrompt, u"Default"_s},
        {Key::SpeakResponse, u"False"_s},
        {Key::MaxTokens, {}},
        {Key::CurrentTheme, u"Default"_s},
        {Key::TrimConversation, u"True"_s},
        {Key::Temperature, {}},
        {Key::ConversationFont, u"Default"_s},
        {Key::Reserved, u"Default"_s},
        {Key::FontSize, u"10"_s},
        {Key::ApiKey, {}},
        {Key::Language, {}},
        {Key::UserHttpsEndpoint, {}},
        {Key::UserAiModel, {}},
        {Key::UserDalleEndpoint, {}},
        {Key::OverridePost, {}},
        {Key::CustomPrompt, {}},
        {Key::ContextMaxTokens, u"4096"_s},
    };
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

PrefPairs parsePreferences(const QByteArray& bytes)
{
    const QStringList lines = splitLines(QString::fromUtf8(bytes));
    PrefPairs pairs;
    pairs.reserve(size_t(lines.size() / 2 + 1));
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        PrefPair pair{lines.at(i), i + 1 < lines.size() ? lines.at(i + 1) : QString()};
        if (Text::equals(pair.key, Key::CustomPrompt))
            pair.value = unescapeCustomPrompt(pair.value);
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

QByteArray formatPreferences(const PrefPairs& pairs)
{
    QString out;
    for (const auto& pair : pairs) {
        out += singleLine(pair.key);
        out += QChar(u'\n');
        out += Text::equals(pair.key, Key::CustomPrompt) ? escapeCustomPrompt(pair.value) : singleLine(pair.value);
        out += QChar(u'\n');
    }
    return out.toUtf8();
}

QString escapeCustomPrompt(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\')
            out += u"\\\\"_s;
        else if (c == u'\r')
            out += u"\\r"_s;
        else if (c == u'\n')
            out += u"\\n"_s;
        else
            out += c;
    }
    return out;
}

QString unescapeCustomPrompt(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == u'\\' || next == u'r' || next == u'n') {
                out += next == u'\\' ? QChar(u'\\') : next == u'r' ? QChar(u'\r') : QChar(u'\n');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

const PrefPair* findPair(const PrefPairs& pairs, const QString& key)
{
    for (const auto& pair : pairs)
        if (Text::equals(pair.key, key))
            return &pair;
    return nullptr;
}

qint32 integerValue(const QString& text)
{
    constexpr qint64 lo = std::numeric_limits<qint32>::min();
    constexpr qint64 hi = std::numeric_limits<qint32>::max();
    return qint32(std::clamp(Text::leadingInteger(text), lo, hi));
}

QString normaliseTemperature(const QString& text)
{
    // A JSON number as the request body needs it: no leading zeros, digits after a point.
    static const QRegularExpression wellFormed(u"^(0|[1-9]\\d*)(\\.\\d+)?$"_s);
    if (wellFormed.match(text).hasMatch())
        return text;
    const auto value = leadingNumber(text);
    if (!value)
        return {};
    if (*value > 1.0)
        return u"1.0"_s;
    if (*value < 0.1)
        return u"0.1"_s;
    QString canonical = QString::number(*value, 'g', 15);
    if (!canonical.contains(u'.'))
        canonical += u".0"_s;
    return canonical;
}

QString clampTemperature(const QString& text)
{
    const double value = leadingNumber(text).value_or(0.0);
    if (value > 1.0)
        return u"1.0"_s;
    if (value < 0.1)
        return u"0.1"_s;
    return normaliseTemperature(text);
}

QString preferencesFilePath() { return QDir(Paths::preferencesFolder()).filePath(FILE_NAME); }

ReadResult readPreferencesFile()
{
    ReadResult result;
    const QString path = preferencesFilePath();
    // A write still on its way to disk (or waiting for room there) is the file as the program means it.
    if (const std::optional<QByteArray> queued = BackgroundWrites::intended(path)) {
        result.exists = true;
        result.pairs = parsePreferences(*queued);
        return result;
    }
    // The user's own file, which he may keep elsewhere and link in: it is read, and saved, where the link leads.
    const Files::WholeFile file = Files::readWholeFile(path, MAX_FILE_BYTES, Files::Links::Follow);
    // A link to a file not made yet (his dotfiles, say) is a missing file: it is made where the link leads.
    result.exists = file.exists && !file.leadsNowhere;
    if (!file.bytes) {
        result.error = file.error;
        return result;
    }
    result.pairs = parsePreferences(*file.bytes);
    // Repaired only when both codes are wrong, so a file the user retyped on purpose keeps its type.
    if (!Text::equals(QString::fromLatin1(Files::typeCode(path)), u"pref"_s) &&
        !Text::equals(QString::fromLatin1(Files::creatorCode(path)), u"BRWK"_s))
        Files::setTypeAndCreator(path, "pref", "BRWK");
    return result;
}

bool preferencesFileExists()
{
    const QString path = preferencesFilePath();
    // A link counts, wherever it leads: a save makes the file there, or says why it can't.
    const QFileInfo file(path);
    return BackgroundWrites::intended(path) || file.exists() || file.isSymLink();
}

void writePreferencesFile(const PrefPairs& pairs, IfFailed ifFailed, QObject* context,
                          std::function<void(const QString& reason)> done)
{
    const QString folder = Paths::preferencesFolder();
    if (!QDir().mkpath(folder)) {
        done(u"the folder %1 could not be created"_s.arg(folder));
        return;
    }
    BackgroundWrites::WriteOptions options;
    options.permissions = Files::PrivateFile;
    options.type = "pref";
    options.creator = "BRWK";
    options.links = Files::Links::Follow;
    options.context = context;
    options.done = std::move(done);
    options.keepIfFailed = ifFailed == IfFailed::Keep;
    BackgroundWrites::writeFile(preferencesFilePath(), formatPreferences(pairs), std::move(options));
}

} // namespace settings

namespace Globals {

int FindIndex(const QStringList& keys, const QString& key, int last)
{
    const int end = std::min(last, int(keys.size()) - 1);
    for (int i = 0; i <= end; ++i)
        if (Text::equals(keys.at(i), key))
            return i;
    return -1;
}

bool EnterSends(const QString& useEnterAsSend) { return !Text::equals(useEnterAsSend, u"False"_s); }

} // namespace Globals
