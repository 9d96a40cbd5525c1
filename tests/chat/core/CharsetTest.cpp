/*
 * Checks the Mac charset conversions against Python's codecs as the reference. Sample texts, then
 * every character of the Basic Multilingual Plane, are encoded with ConvertUTF8ToMacScript and
 * compared byte for byte. Every byte sequence Python accepts is decoded with
 * ConvertMacScriptToUTF8 and compared the same way. CODECS pairs each charset name with the Python
 * codec taken as its equal. Further tests cover how a name selects its encoding, proxy header and
 * field font, the user's font override, and the length estimate.
 */
#include "OrvaneTest.h"
#include "Python.h"

#include "state/Globals.h"
#include "chat/core/Charsets.h"
#include "chat/core/ChatCoreGlobals.h"

using namespace Qt::Literals::StringLiterals;

using TextEncoding::Encoding;

namespace {

struct Codec {
    const char* charset;
    const char* python;
};
const Codec CODECS[] = {
    {"Western", "mac_roman"},
    {"Japanese", "shift_jis"},
    {"Cyrillic", "mac_cyrillic"},
    {"Central European", "mac_latin2"},
};

// Index of the first differing '\n'-separated piece, to name the character in a failure.
QString firstDifference(const QByteArray& ours, const QByteArray& theirs)
{
    // Both sides join their items with '\n', so splitting on it lines the pieces up one for one.
    const QList<QByteArray> a = ours.split('\n');
    const QList<QByteArray> b = theirs.split('\n');
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i])
            return u"piece %1: ours %2, Python's %3"_s.arg(i).arg(QString::fromLatin1(a[i].toHex()),
                                                                  QString::fromLatin1(b[i].toHex()));
    }
    // Reached when every shared piece matches, so the difference can only be in the number of
    // pieces.
    return u"lengths %1 and %2"_s.arg(a.size()).arg(b.size());
}

} // namespace

class CharsetTest : public OrvaneTest {};

// Sample texts leave in each charset as the bytes Python's codecs give, and come back as the same text;
// a character the charset can't hold becomes "?".
TEST_F(CharsetTest, SampleTextsMatchPythonCodecs)
{
    // The samples include characters that some charsets cannot hold, which must become "?" exactly
    // as Python's replace handler makes them.
    const QString samples[] = {
        u"Caf\u00e9 \u2014 na\u00efve \u201cquotes\u201d \u2122 \u2206 \u20ac \uf8ff"_s,
        u"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\u3001\uff76\uff80\uff76\uff85 \u30bd\u8868 \\ ~ \u00a5"_s,
        u"\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 \u20ac \u0490"_s,
        u"P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148 \u0141\u00f3d\u017a"_s,
        u"tab\tCR\rLF\n \"quote\" back\\slash"_s,
        u"emoji \U0001F600 and \u4e00 \u0416 \u010d"_s,
    };
    QByteArray input;
    for (const auto& s : samples)
        input += s.toUtf8().toHex() + '\n';
    for (const auto& codec : CODECS) {
        SCOPED_TRACE(codec.charset);
        const QByteArray python = runPython(uR"(
import sys
for line in sys.stdin.read().split():
    text = bytes.fromhex(line).decode('utf-8')
    data = text.encode('%1', 'replace')
    print(data.hex(), data.decode('%1').encode('utf-8').hex())
)"_s.arg(QLatin1String(codec.python)),
                                            {}, input);
        const QList<QByteArray> lines = python.trimmed().split('\n');
        ASSERT_EQ(lines.size(), std::size(samples));
        for (size_t i = 0; i < std::size(samples); ++i) {
            SCOPED_TRACE(samples[i].toStdString());
            const QList<QByteArray> fields = lines[qsizetype(i)].split(' ');
            ASSERT_EQ(fields.size(), 2);
            const QByteArray bytes = Globals::ConvertUTF8ToMacScript(samples[i], QLatin1String(codec.charset));
            EXPECT_EQ(bytes.toHex(), fields[0]);
            EXPECT_EQ(Globals::ConvertMacScriptToUTF8(bytes, QLatin1String(codec.charset)),
                      QString::fromUtf8(QByteArray::fromHex(fields[1])));
        }
    }
}

// Every character of the Basic Multilingual Plane encodes as Python's codec encodes it, and every byte
// sequence Python can read decodes to the same text.
TEST_F(CharsetTest, EveryCharacterAndByteMatchesPythonCodecs)
{
    for (const auto& codec : CODECS) {
        SCOPED_TRACE(codec.charset);
        const QByteArray python = runPython(uR"(
import sys
codec = '%1'
chars = [chr(c) for c in range(0x10000) if c != 10 and not 0xd800 <= c < 0xe000]
out = sys.stdout.buffer
out.write('\n'.join(chars).encode(codec, 'replace').hex().encode() + b'\n')
seqs = [bytes([b]) for b in range(256) if b != 10]
if codec == 'shift_jis':
    seqs += [bytes([a, b]) for a in range(0x81, 0x100) for b in range(0x40, 0x100)]
good = []
for s in seqs:
    try:
        good.append((s, s.decode(codec)))
    except UnicodeDecodeError:
        pass
out.write(b'\n'.join(s for s, _ in good).hex().encode() + b'\n')
out.write('\n'.join(t for _, t in good).encode('utf-8').hex().encode() + b'\n')
)"_s.arg(QLatin1String(codec.python)));
        const QList<QByteArray> lines = python.trimmed().split('\n');
        ASSERT_EQ(lines.size(), 3);

        QString all;
        // Builds the same characters in the same order with the same separator, so the two byte
        // strings must be equal.
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (c != 10 && (c < 0xd800 || c >= 0xe000))
                all += (all.isEmpty() ? QString() : u"\n"_s) + QChar(char16_t(c));
        }
        const QByteArray theirs = QByteArray::fromHex(lines[0]);
        const QByteArray ours = Globals::ConvertUTF8ToMacScript(all, QLatin1String(codec.charset));
        // A bare equality test avoids printing megabytes on failure; firstDifference names the
        // character instead.
        EXPECT_TRUE(ours == theirs) << firstDifference(ours, theirs).toStdString();

        const QByteArray sequences = QByteArray::fromHex(lines[1]);
        const QByteArray decodedTheirs = QByteArray::fromHex(lines[2]);
        const QByteArray decodedOurs =
            Globals::ConvertMacScriptToUTF8(sequences, QLatin1String(codec.charset)).toUtf8();
        EXPECT_TRUE(decodedOurs == decodedTheirs) << firstDifference(decodedOurs, decodedTheirs).toStdString();
    }
}

// The charset name picks its encoding after blanks are removed and case ignored; the proxy's header is
// looked up without removing blanks, and an unknown name sends none.
TEST_F(CharsetTest, NamesSelectEncodingHeaderAndFont)
{
    struct Case {
        const char* name;
        Encoding encoding;
        const char* header; // nullptr: no header
        const char* font;
    };
    // Blanks are removed and case ignored for the encoding and font, but not for the header, so "
    // japanese " gets Shift JIS and no header. Greek, Turkish and Icelandic have their own headers
    // but still encode as Mac Roman.
    const Case cases[] = {
        {"Japanese", Encoding::ShiftJis, "mac_japanese", "Osaka"},
        {"  japanese ", Encoding::ShiftJis, nullptr, "Osaka"},
        {"CYRILLIC", Encoding::MacCyrillic, "mac_cyrillic", "Bastion"},
        {"Central European", Encoding::MacCentralEurope, "mac_centeuro", "Geneva CE"},
        {"Western", Encoding::MacRoman, "mac_roman", "Geneva"},
        {"", Encoding::MacRoman, "mac_roman", "Geneva"},
        {"Greek", Encoding::MacRoman, "mac_greek", "Geneva"},
        {"turkish", Encoding::MacRoman, "mac_turkish", "Geneva"},
        {"Icelandic", Encoding::MacRoman, "mac_iceland", "Geneva"},
        {"Klingon", Encoding::MacRoman, nullptr, "Geneva"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(Globals::MacScriptEncoding(name), c.encoding);
        // Any charset whose encoding is not Mac Roman counts as a script charset.
        EXPECT_EQ(chat::isScriptCharset(name), c.encoding != Encoding::MacRoman);
        const auto header = chat::textEncodingHeader(name);
        EXPECT_EQ(header.has_value(), c.header != nullptr);
        if (header && c.header) {
            EXPECT_EQ(*header, QString::fromUtf8(c.header));
        }
        EXPECT_EQ(chat::fieldFontFamily(name), QString::fromUtf8(c.font));
    }
}

// The user's conversation font wins over the charset's unless it is empty or "Default".
TEST_F(CharsetTest, ConversationFontWinsUnlessDefault)
{
    // An empty or "Default" font, in any case, falls back to the charset's font.
    for (const char* font : {"", "Default", "default"}) {
        Globals::ConversationFont = QString::fromUtf8(font);
        EXPECT_EQ(chat::fieldFontFamily(u"Japanese"_s), u"Osaka"_s) << font;
    }
    Globals::ConversationFont = u"Monaco"_s;
    EXPECT_EQ(chat::fieldFontFamily(u"Japanese"_s), u"Monaco"_s);
    // A named font wins for script and Western charsets alike.
    EXPECT_EQ(chat::fieldFontFamily(u"Western"_s), u"Monaco"_s);
}

// The context estimate counts encoded bytes in a script charset and characters otherwise.
TEST_F(CharsetTest, EstimateLengthCountsBytesForScriptCharsets)
{
    const QString text = u"\u65e5\u672c a\U0001F600"_s;
    EXPECT_EQ(chat::estimateLength(text, u"Japanese"_s), 7); // 2 + 2 + 1 + 1 + "?" for the emoji
    // Five because the emoji counts once: characters here are code points, not UTF-16 units.
    EXPECT_EQ(chat::estimateLength(text, u"Western"_s), 5);
    // One byte per letter in Mac Cyrillic.
    EXPECT_EQ(chat::estimateLength(u"\u0416\u0416"_s, u"Cyrillic"_s), 2);
}
