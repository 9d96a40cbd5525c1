/*
 * Gives the charset setting its Mac encoding, its font and the value the proxy is told, and
 * converts text between Unicode and that encoding. Every lookup goes through charset(), which
 * returns a reference to one of four static rows, with the Western row for any name outside the
 * three script charsets. Because of that, callers can test a row by its address to tell a script
 * charset from the rest. The Globals wrappers at the end encode and decode with the encoding of
 * that same row.
 */
#include "chat/core/Charsets.h"

#include "state/Globals.h"
#include "chat/core/ChatCoreGlobals.h"
#include "platform/Text.h"

#include <QList>

using namespace Qt::Literals::StringLiterals;
using TextEncoding::Encoding;

namespace chat {
namespace {

const Charset JAPANESE{u"Japanese"_s, Encoding::ShiftJis, u"Osaka"_s};
const Charset CYRILLIC{u"Cyrillic"_s, Encoding::MacCyrillic, u"Bastion"_s};
const Charset CENTRAL_EUROPEAN{u"Central European"_s, Encoding::MacCentralEurope, u"Geneva CE"_s};
const Charset WESTERN{u"Western"_s, Encoding::MacRoman, u"Geneva"_s};

} // namespace

const Charset& charset(const QString& name)
{
    // Blanks around the name are trimmed, so " Japanese " still finds its row.
    const QString trimmed = name.trimmed();
    for (const Charset* c : {&JAPANESE, &CYRILLIC, &CENTRAL_EUROPEAN}) {
        if (Text::equals(trimmed, c->name))
            return *c;
    }
    // Any other name, such as "Greek", falls back to this row.
    return WESTERN;
}

// The test compares addresses: charset() returns the static row itself, so every name that falls
// back gives exactly &WESTERN. For example, "Greek" gives false.
bool isScriptCharset(const QString& name) { return &charset(name) != &WESTERN; }

// Unlike charset(), the name is not trimmed here. This table also knows Greek, Turkish and
// Icelandic, which charset() treats as Mac Roman.
std::optional<QString> textEncodingHeader(const QString& name)
{
    static const std::pair<QString, QString> table[] = {
        {u""_s, u"mac_roman"_s},
        {u"Western"_s, u"mac_roman"_s},
        {u"Japanese"_s, u"mac_japanese"_s},
        {u"Cyrillic"_s, u"mac_cyrillic"_s},
        {u"Greek"_s, u"mac_greek"_s},
        {u"Central European"_s, u"mac_centeuro"_s},
        {u"Turkish"_s, u"mac_turkish"_s},
        {u"Icelandic"_s, u"mac_iceland"_s},
    };
    for (const auto& [charsetName, header] : table) {
        if (Text::equals(name, charsetName))
            return header;
    }
    return std::nullopt;
}

QString fieldFontFamily(const QString& name)
{
    const QString& font = Globals::ConversationFont;
    // A conversation font the user chose wins over the charset's own font.
    if (!font.isEmpty() && !Text::equals(font, u"Default"_s))
        return font;
    return charset(name).font;
}

// Each surrogate pair counts once. For "a😀" the size is 3, and the low unit at index 2 follows a
// high unit, so n drops to 2. The loop starts at 1 because a pair's low unit always has a unit
// before it.
qsizetype characterCount(const QString& text)
{
    qsizetype n = text.size();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --n;
    }
    return n;
}

QString withCharacters(const QString& characters, const QString& more)
{
    const QList<uint> have = characters.toUcs4();
    QString all = characters;
    QList<uint> added;
    // The work is done on code points, and `added` keeps repeats within `more` out. For example,
    // "ab" with "bcc" gives "abc".
    for (const uint point : more.toUcs4()) {
        if (have.contains(point) || added.contains(point))
            continue;
        added.append(point);
        const auto one = char32_t(point);
        all += QString::fromUcs4(&one, 1);
    }
    return all;
}

qsizetype estimateLength(const QString& text, const QString& name)
{
    const Charset& c = charset(name);
    // Western text counts characters, while a script charset counts the bytes of its Mac encoding.
    if (&c == &WESTERN)
        return characterCount(text);
    return TextEncoding::encode(text, c.encoding).size();
}

} // namespace chat

namespace Globals {

Encoding MacScriptEncoding(const QString& charset) { return chat::charset(charset).encoding; }

Encoding UTF8TextEncoding() { return Encoding::Utf8; }

QByteArray ConvertUTF8ToMacScript(const QString& text, const QString& charset)
{
    return TextEncoding::encode(text, MacScriptEncoding(charset));
}

QString ConvertMacScriptToUTF8(const QByteArray& bytes, const QString& charset)
{
    return TextEncoding::decode(bytes, MacScriptEncoding(charset));
}

} // namespace Globals
