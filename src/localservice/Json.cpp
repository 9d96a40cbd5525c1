/*
 * Parses a JSON byte document into Value trees by recursive descent and writes JSON string
 * literals. The Reader walks the bytes with one cursor and hands each value the encoding of its
 * strings and its nesting depth; objects pick that encoding for their "content" member from the
 * "role" read before it. The first failure stops the walk and is kept with its byte offset so that
 * parse can report it. isNumber checks the number grammar for the reader and for other callers.
 */
#include "localservice/Json.h"

#include "platform/Text.h"

#include <cctype>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace localservice::json {
namespace {

using TextEncoding::Encoding;

// Deeper documents are refused rather than risking the stack.
constexpr int MAX_DEPTH = 64;
// More members than this in one object are refused: no request or answer of a chat service comes close.
constexpr qsizetype MAX_MEMBERS = 10000;

// These are the lead bytes of a two-byte Shift JIS character; the byte after one belongs to that
// character even when it equals a backslash.
bool isShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }

// Holds only a reference to the text, so it must not outlive the array it is given; parse keeps
// both within one call.
class Reader {
public:
    Reader(const QByteArray& text, Encoding messageEncoding) : m_s(text), m_messageEncoding(messageEncoding) {}

    std::optional<Value> document()
    {
        Value v;
        space();
        // The top value starts at depth 0 with UTF-8 strings, and anything but whitespace after it
        // is refused.
        if (!value(v, Encoding::Utf8, 0))
            return std::nullopt;
        space();
        if (m_i != m_s.size()) {
            fail("text after the document"_L1);
            return std::nullopt;
        }
        return v;
    }

    QString error() const { return m_error; }

private:
    // Keeps only the first message, with the cursor's offset at that moment, and always returns
    // false so that callers can return its result.
    bool fail(QLatin1StringView what)
    {
        if (m_error.isEmpty())
            m_error = QString(what) + u" at byte "_s + QString::number(m_i);
        return false;
    }

    void space()
    {
        while (m_i < m_s.size() && (m_s[m_i] == ' ' || m_s[m_i] == '\t' || m_s[m_i] == '\n' || m_s[m_i] == '\r'))
            ++m_i;
    }

    bool literal(const char* word)
    {
        const qsizetype n = qsizetype(qstrlen(word));
        if (m_s.mid(m_i, n) != word)
            return fail("unknown value"_L1);
        m_i += n;
        return true;
    }

    // Chooses the kind by the first byte; any other byte goes to number, which refuses it unless
    // it starts a valid number. A value inside more than 64 containers is refused.
    bool value(Value& out, Encoding stringEncoding, int depth)
    {
        if (depth > MAX_DEPTH)
            return fail("nested too deeply"_L1);
        if (m_i >= m_s.size())
            return fail("unexpected end"_L1);
        switch (m_s[m_i]) {
        case '{':
            return object(out, depth);
        case '[':
            return array(out, depth);
        case '"':
            out.type = Value::Type::String;
            return string(out.string, stringEncoding);
        case 't':
            out.type = Value::Type::Bool;
            // This is set before the letters are checked; on a mismatch the whole parse fails, so
            // the value is never used.
            out.boolean = true;
            return literal("true");
        case 'f':
            out.type = Value::Type::Bool;
            return literal("false");
        case 'n':
            out.type = Value::Type::Null;
            return literal("null");
        default:
            out.type = Value::Type::Number;
            return number(out.number);
        }
    }

    bool object(Value& out, int depth)
    {
        out.type = Value::Type::Object;
        ++m_i;
        space();
        if (m_i < m_s.size() && m_s[m_i] == '}') {
            ++m_i;
            return true;
        }
        // The first "role" read so far: a message's "content" after it is in the message encoding. Kept
        // here so that no member is looked up again while the object is read.
        bool sawRole = false;
        std::optional<QString> role;
        for (;;) {
            space();
            // Checked before each member, so 10,000 members pass and the 10,001st is refused.
            if (out.object.size() >= MAX_MEMBERS)
                return fail("too many members in an object"_L1);
            if (m_i >= m_s.size() || m_s[m_i] != '"')
                return fail("expected a member name"_L1);
            QString name;
            if (!string(name, Encoding::Utf8))
                return false;
            space();
            if (m_i >= m_s.size() || m_s[m_i] != ':')
                return fail("expected ':'"_L1);
            ++m_i;
            space();
            // Only a string directly under "content" takes the message encoding, while an array or
            // object there reads its strings as UTF-8. A "content" written before "role", or one
            // under a system role, is UTF-8 too.
            const bool messageText = name == u"content" && role && !Text::equals(*role, u"system"_s);
            Value member;
            if (!value(member, messageText ? m_messageEncoding : Encoding::Utf8, depth + 1))
                return false;
            // Only the first "role" counts, and only when it is text; a later duplicate is stored
            // but does not change the choice.
            if (name == u"role" && !std::exchange(sawRole, true) && member.isString())
                role = member.string;
            // Duplicate names are all kept in order, and member() finds the first of them.
            out.object.append({name, std::move(member)});
            space();
            if (m_i < m_s.size() && m_s[m_i] == ',') {
                ++m_i;
                continue;
            }
            if (m_i < m_s.size() && m_s[m_i] == '}') {
                ++m_i;
                return true;
            }
            return fail("expected ',' or '}'"_L1);
        }
    }

    bool array(Value& out, int depth)
    {
        out.type = Value::Type::Array;
        ++m_i;
        space();
        if (m_i < m_s.size() && m_s[m_i] == ']') {
            ++m_i;
            return true;
        }
        for (;;) {
            space();
            Value item;
            if (!value(item, Encoding::Utf8, depth + 1))
                return false;
            out.array.append(std::move(item));
            space();
            if (m_i < m_s.size() && m_s[m_i] == ',') {
                ++m_i;
                continue;
            }
            if (m_i < m_s.size() && m_s[m_i] == ']') {
                ++m_i;
                return true;
            }
            return fail("expected ',' or ']'"_L1);
        }
    }

    bool number(QByteArray& out)
    {
        const qsizetype start = m_i;
        // Takes the longest run of number characters and lets isNumber judge it, so "1-2" or "01"
        // is refused whole; the cursor goes back so that the error names the value's first byte.
        while (m_i < m_s.size() && (std::isdigit(static_cast<unsigned char>(m_s[m_i])) || m_s[m_i] == '-' ||
                                    m_s[m_i] == '+' || m_s[m_i] == '.' || m_s[m_i] == 'e' || m_s[m_i] == 'E'))
            ++m_i;
        out = m_s.mid(start, m_i - start);
        if (!isNumber(out)) {
            m_i = start;
            return fail("bad value"_L1);
        }
        return true;
    }

    QString decodeRun(const QByteArray& bytes, Encoding encoding) const
    {
        return encoding == Encoding::Utf8 ? QString::fromUtf8(bytes) : TextEncoding::decode(bytes, encoding);
    }

    bool hex4(char16_t& unit)
    {
        if (m_i + 4 > m_s.size())
            return fail("short \\u escape"_L1);
        int v = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = Text::hexDigit(m_s[m_i + k]);
            if (h < 0)
                return fail("bad \\u escape"_L1);
            v = v * 16 + h;
        }
        m_i += 4;
        unit = char16_t(v);
        return true;
    }

    bool string(QString& out, Encoding encoding)
    {
        ++m_i; // the opening quote
        const bool shiftJis = encoding == Encoding::ShiftJis;
        // Raw bytes collect here and are decoded as one piece at each escape and at the closing
        // quote, so decoding never splits a multi-byte character.
        QByteArray run;
        for (;;) {
            if (m_i >= m_s.size())
                return fail("unterminated string"_L1);
            const auto c = static_cast<unsigned char>(m_s[m_i]);
            if (c == '"') {
                ++m_i;
                out += decodeRun(run, encoding);
                return true;
            }
            if (c != '\\') {
                // A Shift JIS lead byte takes its trail byte with it, so a trail byte equal to a
                // backslash is not read as an escape; a lead byte at the very end is taken alone.
                const qsizetype n = shiftJis && isShiftJisLead(c) && m_i + 1 < m_s.size() ? 2 : 1;
                run += m_s.mid(m_i, n);
                m_i += n;
                continue;
            }
            out += decodeRun(std::exchange(run, {}), encoding);
            if (++m_i >= m_s.size())
                return fail("unterminated string"_L1);
            const char e = m_s[m_i++];
            switch (e) {
            case '"':
                out += u'"';
                break;
            case '\\':
                out += u'\\';
                break;
            case '/':
                out += u'/';
                break;
            case 'b':
                out += u'\b';
                break;
            case 'f':
                out += u'\f';
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            case 'u': {
                char16_t unit = 0;
                if (!hex4(unit))
                    return false;
                // A high surrogate joins the next escape only when that escape is a low surrogate.
                // Otherwise the cursor goes back so that escape is read again on its own, and the
                // lone high surrogate becomes U+FFFD, as a lone low one does.
                if (QChar::isHighSurrogate(unit) && m_s.mid(m_i, 2) == "\\u") {
                    const qsizetype back = m_i;
                    m_i += 2;
                    char16_t low = 0;
                    if (!hex4(low))
                        return false;
                    if (QChar::isLowSurrogate(low)) {
                        out += QChar(unit);
                        out += QChar(low);
                        break;
                    }
                    m_i = back;
                }
                out += QChar::isSurrogate(unit) ? QChar(QChar::ReplacementCharacter) : QChar(unit);
                break;
            }
            default:
                return fail("bad escape"_L1);
            }
        }
    }

    const QByteArray& m_s;
    Encoding m_messageEncoding;
    // Offset of the next unread byte; each method that succeeds leaves it just past what it
    // consumed.
    qsizetype m_i{0};
    QString m_error;
};

} // namespace

const Value* Value::member(QStringView name) const
{
    for (const auto& [n, v] : object)
        if (n == name)
            return &v;
    return nullptr;
}

qint64 Value::toInteger(qint64 fallback) const
{
    if (type != Type::Number)
        return fallback;
    bool ok = false;
    const double d = number.toDouble(&ok);
    // 2^63 itself is out of range; anything beyond (or not finite) would be undefined to convert.
    constexpr double limit = 9223372036854775808.0;
    // The double is truncated toward zero, so "3.9" gives 3 and "-3.9" gives -3; -2^63 is
    // accepted, while 2^63 and larger give the fallback.
    if (!ok || !std::isfinite(d) || d >= limit || d < -limit)
        return fallback;
    return qint64(d);
}

std::optional<Value> parse(const QByteArray& text, QString* error, Encoding messageEncoding)
{
    Reader reader(text, messageEncoding);
    std::optional<Value> result = reader.document();
    // The error is written only on failure, and only when a place for it is given.
    if (!result && error)
        *error = reader.error();
    return result;
}

QByteArray quote(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += "\\u00" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

bool isNumber(QByteArrayView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto digits = [&] {
        const qsizetype start = i;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > start;
    };
    // Follows the JSON grammar: an optional minus, then a single 0 or a run of digits, an optional
    // fraction with digits, an optional exponent with sign and digits, and nothing after.
    // "-0.5e+3" passes, while "012", "1.", ".5" and "+1" fail.
    if (i < n && t[i] == '-')
        ++i;
    if (i < n && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && t[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

} // namespace localservice::json
