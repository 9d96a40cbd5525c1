#include "conversations/core/ConversationFiles.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "conversations/ConversationsGlobals.h"
#include "conversations/core/SavedChat.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/widgets/MessageBox.h"
#include "platform/Text.h"
#include "platform/TextEncoding.h"
#include "settings/core/DataFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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

bool tooLargeToOpen(const QString& path) { return QFileInfo(path).size() > READ_LIMIT; }

QString appendToFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, Files::PrivateFile))
        return file.errorString();
    // write() only fills Qt's buffer: a full disk shows at the flush.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return file.errorString();
    file.close();
    return {};
}

QByteArray readConversationBytes(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.exists())
        return {};
    const auto tooLarge = [] {
        Ui::MsgBox(u"This conversation is too large to open safely."_s);
        return QByteArray();
    };
    if (file.size() > READ_LIMIT)
        return tooLarge();
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One more byte than the limit: a file that grew since its size was asked is still refused.
    QByteArray bytes = file.read(READ_LIMIT + 1);
    if (bytes.size() > READ_LIMIT)
        return tooLarge();
    if (bytes.contains('\n'))
        bytes.removeIf([](char c) { return c == '\n'; });
    return bytes;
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

void UpdateConversation(const QString& text)
{
    const QString entry = Text::replaceAll(text, u"<br>"_s, CR);
    const QString folder = conversations::conversationsFolder();

    QString name = CurrentConversation;
    QByteArray carried;
    if (name.isEmpty()) {
        name = SlugifyDateTime(GetShortDateTime());
        CurrentConversation = name;
        // A chat loaded before this first entry belongs at the head of the new file.
        const QByteArray transcript = TextEncoding::encodeForCharset(ConversationHistory, UserCharset);
        const qsizetype length =
            TextEncoding::isScriptCharset(UserCharset) ? transcript.size() : ConversationHistory.size();
        if (length > conversations::CARRY_MINIMUM)
            carried = transcript;
    }

    const QString path = folder + QChar(u'/') + name;
    if (!conversations::isUsableName(name)) {
        MainWin::instance().ReportConversationWriteFailure(path, u"The name can't be used for a file."_s);
        return;
    }
    if (QString reason = Files::makePrivateFolder(folder); !reason.isEmpty()) {
        MainWin::instance().ReportConversationWriteFailure(path, reason);
        return;
    }
    if (QString reason =
            conversations::appendToFile(path, carried + TextEncoding::encodeForCharset(entry, UserCharset));
        !reason.isEmpty()) {
        MainWin::instance().ReportConversationWriteFailure(path, reason);
        return;
    }
    Files::setTypeAndCreator(path, QByteArrayLiteral("TEXT"), QByteArrayLiteral("ttxt"));
    UnsavedConversationFile.clear();
    // Once per conversation: the file format keeps the charset, so what it can't hold is said, not hidden.
    if (LostCharactersToldFor != name) {
        const QString written = carried.isEmpty() ? entry : ConversationHistory + entry;
        if (const QString notice = conversations::lostCharactersNotice(written, UserCharset); !notice.isEmpty()) {
            LostCharactersToldFor = name;
            Ui::MsgBox(notice);
        }
    }
    GetConversationPreview(name);
}

QString ReadConversationFile(const QString& path)
{
    return conversations::storedConversationText(conversations::readConversationBytes(path), UserCharset);
}

} // namespace Globals
