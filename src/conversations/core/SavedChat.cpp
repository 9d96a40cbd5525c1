/*
 * Writes and reads a user's exported chat file and names it. savedChatBytes puts a three-line
 * header before the transcript: a rule of 33 dashes, the app-name line with the moment of saving,
 * and a second rule, each ended by CRLF and followed by one blank CRLF line, all encoded through
 * TextEncoding. savedChatTranscript reverses this by skipping past the header's CRs and passing
 * the rest to storedConversationText. lostCharactersNotice builds the warning shown when the
 * charset can't hold some characters, and SlugifyDate feeds savedChatDefaultName.
 */
#include "conversations/core/SavedChat.h"

#include "platform/TextEncoding.h"

#include <QList>
#include <QStringList>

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
    // The header holds exactly four CRs: the three header lines plus the blank line. So the fourth
    // CR ends the header, and the LF still after it is dropped with the others. A file with fewer
    // than four CRs, such as a truncated one, gives an empty transcript.
    for (int i = 0; i < 4; ++i) {
        at = bytes.indexOf('\r', at + 1);
        if (at < 0)
            return {};
    }
    return storedConversationText(bytes.mid(at + 1), charset);
}

QString storedConversationText(QByteArray bytes, const QString& charset)
{
    // Dropping every LF turns each CRLF into a lone CR, the transcript's own line end.
    bytes.replace('\n', QByteArray());
    return TextEncoding::decodeForCharset(bytes, charset);
}

QString lostCharactersNotice(const QString& text, const QString& charset)
{
    const TextEncoding::Encoding encoding = TextEncoding::forCharset(charset);
    const QString lost = TextEncoding::lostCharacters(text, encoding);
    if (lost.isEmpty())
        return {};
    // At most 20 lost characters are listed, with "..." only when a 21st exists. For example, 25
    // lost characters give 20 entries and "...", while exactly 20 give no "...".
    constexpr qsizetype SHOWN = 20;
    QStringList shown;
    // Iterating by UCS-4 code point keeps a character outside the BMP as one entry, rather than
    // two surrogate halves.
    for (const char32_t point : lost.toUcs4()) {
        if (shown.size() == SHOWN) {
            shown.append(QStringLiteral("..."));
            break;
        }
        shown.append(QString::fromUcs4(&point, 1));
    }
    // Charsets that aren't script charsets are reported under the name "Western".
    const QString name = TextEncoding::isScriptCharset(charset) ? charset : QStringLiteral("Western");
    const QString keeping = TextEncoding::charsetHolding(lost);
    return QStringLiteral("Some characters can't be kept with the ") + name +
           QStringLiteral(" character set and were written as \"?\": ") + shown.join(QChar(u' ')) +
           QStringLiteral("\r\r") +
           (keeping.isEmpty()
                ? QStringLiteral("No character set in Settings keeps all of them.")
                : QStringLiteral("Choosing the ") + keeping + QStringLiteral(" character set in Settings keeps them."));
}

QString savedChatDefaultName(const QString& shortDate)
{
    // Traced through SlugifyDate, "12/15/26 3:45 PM" becomes "12/15/26-3-45PM", so the offered
    // name is "OVX-12-15-26-3-45PM.txt".
    return QStringLiteral("OVX-") + Globals::SlugifyDate(shortDate).replace(QChar(u'/'), QChar(u'-')) +
           QStringLiteral(".txt");
}

} // namespace conversations

namespace Globals {

QString SlugifyDate(const QString& text)
{
    QString slug = text;
    // Each step touches only the first match, so a later blank or colon is left as it is.
    if (const qsizetype blank = slug.indexOf(QChar(u' ')); blank >= 0)
        slug[blank] = QChar(u'-');
    if (const qsizetype colon = slug.indexOf(QChar(u':')); colon >= 0)
        slug[colon] = QChar(u'-');
    if (const qsizetype blank = slug.indexOf(QChar(u' ')); blank >= 0)
        slug.remove(blank, 1);
    return slug;
}

} // namespace Globals
