#include "conversations/core/ConversationFiles.h"

#include "state/Globals.h"
#include "conversations/core/Previews.h"
#include "conversations/core/SavedChat.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/TextEncoding.h"
#include "settings/core/DataFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace conversations {
namespace {

// A conversation bigger than this is refused rather than read into memory and shown.
constexpr qint64 READ_LIMIT = 8'388'608;

// A transcript this short is not a conversation worth carrying into the new file.
constexpr qsizetype CARRY_MINIMUM = 5;

} // namespace

QString appDataFolder() { return DataFolders::appDataFolder(); }

QString conversationsFolder() { return appDataFolder() + u"/Conversations"_s; }

QString previewsFolder() { return appDataFolder() + u"/Conversation Index"_s; }

bool isUsableName(const QString& name)
{
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(QChar(u'/')) &&
           !name.contains(QChar(u'\0'));
}

QString appendToFile(const QString& path, const QByteArray& bytes) { return Files::appendWhole(path, bytes); }

ConversationBytes readConversationBytes(const QString& path)
{
    if (path.isEmpty())
        return {};
    const Files::WholeFile file = Files::readWholeFile(path, READ_LIMIT);
    if (file.tooLarge)
        return {{}, u"This conversation is too large to open safely."_s};
    if (!file.bytes)
        return {};
    QByteArray bytes = *file.bytes;
    if (bytes.contains('\n'))
        bytes.removeIf([](char c) { return c == '\n'; });
    return {std::move(bytes), {}};
}

AppendedEntry appendConversationEntry(const QString& text)
{
    using namespace Globals;
    const QString entry = Text::replaceAll(text, u"<br>"_s, CR);
    const QString folder = conversationsFolder();

    QString name = CurrentConversation;
    QByteArray carried;
    if (name.isEmpty()) {
        name = SlugifyDateTime(GetShortDateTime());
        CurrentConversation = name;
        // A chat loaded before this first entry belongs at the head of the new file.
        const QByteArray transcript = TextEncoding::encodeForCharset(ConversationHistory, UserCharset);
        const qsizetype length =
            TextEncoding::isScriptCharset(UserCharset) ? transcript.size() : ConversationHistory.size();
        if (length > CARRY_MINIMUM)
            carried = transcript;
    }

    AppendedEntry appended{folder + QChar(u'/') + name, {}, {}};
    appended.failure = isUsableName(name) ? Files::makePrivateFolder(folder) : u"The name can't be used for a file."_s;
    if (appended.failure.isEmpty())
        appended.failure = appendToFile(appended.path, carried + TextEncoding::encodeForCharset(entry, UserCharset));
    if (!appended.failure.isEmpty())
        return appended;
    Files::setTypeAndCreator(appended.path, QByteArrayLiteral("TEXT"), QByteArrayLiteral("ttxt"));
    UnsavedConversationFile.clear();
    // The file format keeps the charset, so what it can't hold is handed back to be told.
    const QString written = carried.isEmpty() ? entry : ConversationHistory + entry;
    appended.lost = TextEncoding::lostCharacters(written, TextEncoding::forCharset(UserCharset));
    // The preview is made once, from the conversation's start; an entry already there is not read again.
    if (!Files::isPlainFile(previewsFolder() + QChar(u'/') + name))
        GetConversationPreview(name);
    return appended;
}

} // namespace conversations

namespace Globals {

QString GetShortDateTime() { return QLocale::c().toString(Clock::now(), u"dd/MM/yyyy HH:mm:ss"_s); }

QString SlugifyDateTime(const QString& text)
{
    QString slug = text;
    slug.replace(QChar(u'/'), QChar(u'-'));
    slug.replace(QChar(u':'), QChar(u'+'));
    slug.replace(QChar(u' '), QChar(u'_'));
    return slug;
}

QString SlugifyReverseDateTime(const QString& text)
{
    QString title = text;
    title.replace(QChar(u'-'), QChar(u'/'));
    title.replace(QChar(u'+'), QChar(u':'));
    title.replace(QChar(u'_'), QChar(u' '));
    return title;
}

} // namespace Globals
