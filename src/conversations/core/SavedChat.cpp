#include "conversations/core/SavedChat.h"

#include "platform/TextEncoding.h"

namespace conversations {

QByteArray savedChatBytes(const QString& transcript, const QString& shortDateTime, const QString& charset)
{
    const QString rule(33, QChar(u'-'));
    const QString crlf = QStringLiteral("\r\n");
    const QString file =
        rule + crlf + QStringLiteral("Orvane Chat: ") + shortDateTime + crlf + rule + crlf + crlf + transcript;
    return TextEncoding::encodeForCharset(file, charset);
}

QString savedChatTranscript(const QByteArray& bytes, const QString& charset)
{
    qsizetype at = -1;
    for (int i = 0; i < 4; ++i) {
        at = bytes.indexOf('\r', at + 1);
        if (at < 0)
            return {};
    }
    return storedConversationText(bytes.mid(at + 1), charset);
}

QString storedConversationText(QByteArray bytes, const QString& charset)
{
    bytes.replace('\n', QByteArray());
    return TextEncoding::decodeForCharset(bytes, charset);
}

QString savedChatDefaultName(const QString& shortDate)
{
    return QStringLiteral("OVX-") + Globals::SlugifyDate(shortDate).replace(QChar(u'/'), QChar(u'-')) +
           QStringLiteral(".txt");
}

} // namespace conversations

namespace Globals {

QString SlugifyDate(const QString& text)
{
    QString slug = text;
    if (const qsizetype blank = slug.indexOf(QChar(u' ')); blank >= 0)
        slug[blank] = QChar(u'-');
    if (const qsizetype colon = slug.indexOf(QChar(u':')); colon >= 0)
        slug[colon] = QChar(u'-');
    if (const qsizetype blank = slug.indexOf(QChar(u' ')); blank >= 0)
        slug.remove(blank, 1);
    return slug;
}

} // namespace Globals
