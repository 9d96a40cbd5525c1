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
#include <QLocale>

#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace conversations {
namespace {

// A conversation bigger than this is refused rather than read into memory and shown.
constexpr qint64 READ_LIMIT = 8'388'608;

// A transcript this short is not a conversation worth carrying into the new file.
constexpr qsizetype CARRY_MINIMUM = 5;

// More conversations than this started within one second are not the user's.
constexpr int SAME_NAME_LIMIT = 1000;

struct Claim {
    QString name;
    QString failure;
};

// A file of its own for a conversation: `name`, or when that is taken (a conversation started in the same
// second, here or in another instance on the same folder, or something else put in the place of the
// conversation's file) the counts after it: "base.2", "base.3"... The file is made empty at once, so no one
// else can take the name in between. The count sits where the browser reads an extension, so every such
// name is listed and dated like the others, and sorted by its count.
Claim claimFile(const QString& folder, const QString& name)
{
    const std::optional<SuffixedName> suffixed = splitSuffix(name);
    const QString base = suffixed ? suffixed->base.toString() : name;
    const qint64 first = suffixed ? std::max<qint64>(suffixed->number, 1) : 1;
    for (qint64 n = first; n <= first + SAME_NAME_LIMIT; ++n) {
        const QString candidate = n == first ? name : base + QChar(u'.') + QString::number(n);
        const Files::NewFile file = Files::createNewFile(folder + QChar(u'/') + candidate);
        if (file.created)
            return {candidate, {}};
        if (!file.taken)
            return {candidate, file.error};
    }
    return {name, u"Too many conversations were started within the same second."_s};
}

} // namespace

QString appDataFolder() { return DataFolders::appDataFolder(); }

QString conversationsFolder() { return appDataFolder() + u"/Conversations"_s; }

QString previewsFolder() { return appDataFolder() + u"/Conversation Index"_s; }

std::optional<SuffixedName> splitSuffix(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(QChar(u'.'));
    const qsizetype digits = dot < 0 ? 0 : name.size() - dot - 1;
    if (digits < 1 || digits > 9)
        return std::nullopt;
    qint64 number = 0;
    for (qsizetype i = dot + 1; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c - u'0');
    }
    return SuffixedName{name.left(dot), number};
}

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
    // A new conversation, or one whose file is no longer a regular file of its own (never written, deleted, or
    // replaced by a link, a folder or a FIFO while it was going on): it goes on in a file claimed afresh, and
    // the whole transcript goes in, so nothing said so far is missing from it. Whatever holds the old name is
    // left as it is: never written, followed or deleted.
    const QString previous = name;
    const bool starting = name.isEmpty() || (isUsableName(name) && !Files::isPlainFile(folder + QChar(u'/') + name));
    QByteArray carried;
    if (name.isEmpty()) {
        name = SlugifyDateTime(GetShortDateTime());
        CurrentConversation = name;
    }
    if (starting) {
        // A chat loaded before this first entry belongs at the head of the new file.
        const QByteArray transcript = TextEncoding::encodeForCharset(ConversationHistory, UserCharset);
        const qsizetype length =
            TextEncoding::isScriptCharset(UserCharset) ? transcript.size() : ConversationHistory.size();
        if (length > CARRY_MINIMUM)
            carried = transcript;
    }

    AppendedEntry appended{folder + QChar(u'/') + name, {}, {}};
    appended.failure = isUsableName(name) ? Files::makePrivateFolder(folder) : u"The name can't be used for a file."_s;
    if (appended.failure.isEmpty() && starting) {
        const Claim claim = claimFile(folder, name);
        name = claim.name;
        CurrentConversation = name;
        appended.path = folder + QChar(u'/') + name;
        appended.failure = claim.failure;
        // An entry left in the index under this name belonged to a file that is gone.
        if (appended.failure.isEmpty())
            DeleteConversationPreview(name);
        // So does the entry of the name this conversation leaves, unless a conversation is there again (one
        // another instance started under it): the browser lists no words for what is no conversation.
        if (appended.failure.isEmpty() && !previous.isEmpty() && previous != name &&
            !Files::isPlainFile(folder + QChar(u'/') + previous))
            DeleteConversationPreview(previous);
    }
    if (appended.failure.isEmpty()) {
        appended.failure = appendToFile(appended.path, carried + TextEncoding::encodeForCharset(entry, UserCharset));
        // A claimed file left empty would list as a conversation with nothing in it; the next entry claims it
        // again, with the whole transcript.
        if (!appended.failure.isEmpty() && starting)
            QFile::remove(appended.path);
    }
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

AppendedEntry appendToEarlierConversation(const QString& name, const QString& text)
{
    const QString path = conversationsFolder() + QChar(u'/') + name;
    if (!isUsableName(name) || !Files::isPlainFile(path))
        return {};
    const QString entry = Text::replaceAll(text, u"<br>"_s, Globals::CR);
    AppendedEntry appended{path, appendToFile(path, TextEncoding::encodeForCharset(entry, Globals::UserCharset)), {}};
    if (appended.failure.isEmpty())
        appended.lost = TextEncoding::lostCharacters(entry, TextEncoding::forCharset(Globals::UserCharset));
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
