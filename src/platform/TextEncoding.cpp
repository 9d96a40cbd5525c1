#include "platform/TextEncoding.h"

#include "platform/Text.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <type_traits>

using namespace Qt::Literals::StringLiterals;

namespace TextEncoding {
namespace {

const char* iconvName(Encoding e)
{
    switch (e) {
    case Encoding::MacRoman:
        return "MACINTOSH";
    case Encoding::ShiftJis:
        return "SHIFT_JIS";
    case Encoding::MacCyrillic:
        return "MAC-CYRILLIC";
    case Encoding::MacCentralEurope:
        return "MAC-CENTRALEUROPE";
    case Encoding::Utf8:
        break;
    }
    return "UTF-8";
}

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts `in`; on a sequence it can't take, writes `replacement` and skips `skip(in, pos)` bytes.
    template <class Skip> QByteArray run(const QByteArray& in, const QByteArray& replacement, Skip skip)
    {
        QByteArray out;
        out.reserve(in.size() * 2 + 16);
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = size_t(in.size());
        char buffer[4096];
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t r = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, qsizetype(outPtr - buffer));
            if (r != size_t(-1))
                break;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: one unreadable or unwritable character.
            out.append(replacement);
            const size_t n = std::min(inLeft, skip(inPtr, inLeft));
            inPtr += n;
            inLeft -= n;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, qsizetype(outPtr - buffer));
        return out;
    }

private:
    iconv_t m_cd;
};

// Where glibc's tables part from the Mac mappings that peers use (Apple's, as Python's codecs have them).
// Encoding: characters to hand iconv instead ('?' for one the peer's table lacks). Decoding: what iconv
// gives back for those bytes, and the character the peer means.
struct CharFix {
    char16_t from;
    char16_t to;
};
constexpr CharFix MAC_ROMAN_ENCODE[] = {
    {u'\u0394', u'?'}, {u'\ue01e', u'?'}, {u'\u2206', u'\u0394'}, {u'\uf8ff', u'\ue01e'}};
constexpr CharFix MAC_ROMAN_DECODE[] = {{u'\u0394', u'\u2206'}, {u'\ue01e', u'\uf8ff'}};
constexpr CharFix MAC_CYRILLIC_ENCODE[] = {{u'\u00a4', u'?'}, {u'\u20ac', u'\u00a4'}};
constexpr CharFix MAC_CYRILLIC_DECODE[] = {{u'\u00a4', u'\u20ac'}};
// Shift JIS byte 0x5C and 0x7E are the ASCII backslash and tilde to every peer we talk to.
constexpr CharFix SHIFT_JIS_ENCODE[] = {{u'\uffe0', u'?'}, {u'\uffe1', u'?'}, {u'\uffe2', u'?'}};
constexpr CharFix SHIFT_JIS_DECODE[] = {{u'\u00a5', u'\\'}, {u'\u203e', u'~'}};

template <size_t N> QString applyFixes(QString text, const CharFix (&fixes)[N])
{
    for (QChar& c : text) {
        for (const CharFix& f : fixes) {
            if (c.unicode() == f.from) {
                c = QChar(f.to);
                break;
            }
        }
    }
    return text;
}

QString fixForEncoding(const QString& text, Encoding e)
{
    switch (e) {
    case Encoding::MacRoman:
        return applyFixes(text, MAC_ROMAN_ENCODE);
    case Encoding::MacCyrillic:
        return applyFixes(text, MAC_CYRILLIC_ENCODE);
    case Encoding::ShiftJis:
        return applyFixes(text, SHIFT_JIS_ENCODE);
    case Encoding::MacCentralEurope:
    case Encoding::Utf8:
        break;
    }
    return text;
}

QString fixDecoded(const QString& text, Encoding e)
{
    switch (e) {
    case Encoding::MacRoman:
        return applyFixes(text, MAC_ROMAN_DECODE);
    case Encoding::MacCyrillic:
        return applyFixes(text, MAC_CYRILLIC_DECODE);
    case Encoding::ShiftJis:
        return applyFixes(text, SHIFT_JIS_DECODE);
    case Encoding::MacCentralEurope:
    case Encoding::Utf8:
        break;
    }
    return text;
}

// Checked in blocks without an early exit inside, so the compiler can check many bytes at a time.
template <class Unit> bool allAscii(const Unit* units, qsizetype count)
{
    constexpr qsizetype BLOCK = 4096;
    for (qsizetype start = 0; start < count; start += BLOCK) {
        const qsizetype end = std::min(count, start + BLOCK);
        unsigned seen = 0;
        for (qsizetype i = start; i < end; ++i)
            seen |= unsigned(std::make_unsigned_t<Unit>(units[i]));
        if (seen >= 0x80)
            return false;
    }
    return true;
}

// The most bytes one UTF-16 unit can take in the encoding.
qsizetype maxBytesPerUnit(Encoding e)
{
    switch (e) {
    case Encoding::Utf8:
        return 3;
    case Encoding::ShiftJis:
        return 2;
    case Encoding::MacRoman:
    case Encoding::MacCyrillic:
    case Encoding::MacCentralEurope:
        break;
    }
    return 1;
}

// The length of the UTF-8 sequence at p (at least 1).
size_t utf8Length(const char* p, size_t left)
{
    const auto c = static_cast<unsigned char>(*p);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(n, left);
}

} // namespace

Encoding forCharset(const QString& charset)
{
    if (Text::equals(charset, u"Japanese"_s))
        return Encoding::ShiftJis;
    if (Text::equals(charset, u"Cyrillic"_s))
        return Encoding::MacCyrillic;
    if (Text::equals(charset, u"Central European"_s))
        return Encoding::MacCentralEurope;
    return Encoding::MacRoman;
}

bool isScriptCharset(const QString& charset) { return forCharset(charset) != Encoding::MacRoman; }

QByteArray encode(const QString& text, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return text.toUtf8();
    if (allAscii(text.utf16(), text.size()))
        return text.toLatin1();
    Converter c(iconvName(encoding), "UTF-8");
    if (!c.ok())
        return text.toUtf8();
    return c.run(fixForEncoding(text, encoding).toUtf8(), QByteArrayLiteral("?"), utf8Length);
}

QString decode(const QByteArray& bytes, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return QString::fromUtf8(bytes);
    // Shift JIS's 0x5C and 0x7E read as backslash and tilde too (see SHIFT_JIS_DECODE).
    if (allAscii(bytes.constData(), bytes.size()))
        return QString::fromLatin1(bytes);
    Converter c("UTF-8", iconvName(encoding));
    if (!c.ok())
        return QString::fromLatin1(bytes);
    return fixDecoded(QString::fromUtf8(c.run(bytes, QByteArrayLiteral("\xEF\xBF\xBD"),
                                              [](const char*, size_t) { return size_t(1); })),
                      encoding);
}

QString decodeStart(const QByteArray& bytes, Encoding encoding, qsizetype characters)
{
    // Enough bytes for one unit more than asked: a character cut in two at the end of the piece then lies
    // beyond the units returned.
    const qsizetype piece = (characters + 2) * maxBytesPerUnit(encoding);
    if (bytes.size() <= piece)
        return decode(bytes, encoding).left(characters);
    return decode(bytes.left(piece), encoding).left(characters);
}

QString lostCharacters(const QString& text, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return {};
    // Every lost character leaves a "?" that the text didn't have (none of these encodings has "?" as a
    // second byte), so a text that gains none has lost nothing; but for the yen sign and the overline, which
    // Shift JIS writes as the backslash and the tilde that every peer reads there.
    const bool quietLoss =
        encoding == Encoding::ShiftJis && (text.contains(QChar(u'\u00a5')) || text.contains(QChar(u'\u203e')));
    if (!quietLoss && encode(text, encoding).count('?') == text.count(QChar(u'?')))
        return {};
    QString lost;
    QList<char32_t> seen;
    for (const char32_t point : text.toUcs4()) {
        if (point < 0x80 || seen.contains(point))
            continue;
        seen.append(point);
        const QString one = QString::fromUcs4(&point, 1);
        if (decode(encode(one, encoding), encoding) != one)
            lost += one;
    }
    return lost;
}

QString charsetHolding(const QString& characters)
{
    for (const QString& charset : {u"Western"_s, u"Japanese"_s, u"Cyrillic"_s, u"Central European"_s}) {
        if (lostCharacters(characters, forCharset(charset)).isEmpty())
            return charset;
    }
    return {};
}

} // namespace TextEncoding
