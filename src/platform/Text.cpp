#include "platform/Text.h"

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace Text {

bool equals(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool startsWith(const QString& text, const QString& prefix) { return text.startsWith(prefix, Qt::CaseInsensitive); }

bool endsWith(const QString& text, const QString& suffix) { return text.endsWith(suffix, Qt::CaseInsensitive); }

bool contains(const QString& text, const QString& needle) { return indexOf(text, needle) >= 0; }

qsizetype indexOf(const QString& text, const QString& needle, qsizetype from)
{
    return indexOf(QStringView(text), QStringView(needle), from);
}

qsizetype indexOf(QStringView text, QStringView needle, qsizetype from)
{
    // A needle that starts with an ASCII character other than a letter ("<br>", a quote, a backslash) is
    // found from that character, which no other character folds to: a plain character search, far quicker
    // than a case-insensitive one over a long answer.
    const bool anchored = !needle.isEmpty() && from >= 0 && needle[0].unicode() < 0x80 && !needle[0].isLetter();
    if (!anchored)
        return text.indexOf(needle, from, Qt::CaseInsensitive);
    for (qsizetype at = text.indexOf(needle[0], from); at >= 0 && at + needle.size() <= text.size();
         at = text.indexOf(needle[0], at + 1)) {
        if (text.sliced(at, needle.size()).compare(needle, Qt::CaseInsensitive) == 0)
            return at;
    }
    return -1;
}

QString replaceAll(QString text, const QString& from, const QString& to)
{
    // Most texts hold nothing to replace: the quick look-up spares Qt's slower search.
    if (from.isEmpty() || indexOf(text, from) < 0)
        return text;
    return text.replace(from, to, Qt::CaseInsensitive);
}

bool isTrue(const QString& value) { return equals(value, u"True"_s); }

int hexDigit(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A') + 10;
    return -1;
}

qint64 leadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

QString shortened(const QString& text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype cut = std::max<qsizetype>(0, max - 1);
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace Text
