#pragma once

#include <QByteArray>
#include <QString>

// The Mac script encodings, applied only at the edges (proxy bodies and headers, proxy replies, stored
// conversations). Text in memory is always a QString. A character the target can't hold becomes "?".
namespace TextEncoding {

enum class Encoding { Utf8, MacRoman, ShiftJis, MacCyrillic, MacCentralEurope };

// "Japanese" -> Shift JIS, "Cyrillic" -> Mac Cyrillic, "Central European" -> Mac Central European,
// anything else (Western, empty, unknown) -> Mac Roman.
Encoding forCharset(const QString& charset);
// Whether the charset is one of the three script charsets.
bool isScriptCharset(const QString& charset);

// Text that is all ASCII goes straight through: the lower half of every Mac encoding here is ASCII.
QByteArray encode(const QString& text, Encoding encoding);
// Bytes the encoding can't read become U+FFFD.
QString decode(const QByteArray& bytes, Encoding encoding);
// The first `characters` UTF-16 units of what decode() gives (all of it when it is shorter), decoding only as
// many bytes as they can take.
QString decodeStart(const QByteArray& bytes, Encoding encoding, qsizetype characters);

// The characters of `text` that `encoding` can't hold, each once, in the order they first appear: written
// out, they become "?" (Shift JIS's yen sign and overline: the backslash and the tilde).
QString lostCharacters(const QString& text, Encoding encoding);
// The first of the settings' character sets ("Western", "Japanese", "Cyrillic", "Central European") that
// holds every one of `characters`; empty when none does.
QString charsetHolding(const QString& characters);

inline QByteArray encodeForCharset(const QString& text, const QString& charset)
{
    return encode(text, forCharset(charset));
}
inline QString decodeForCharset(const QByteArray& bytes, const QString& charset)
{
    return decode(bytes, forCharset(charset));
}

} // namespace TextEncoding
