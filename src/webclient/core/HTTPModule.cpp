/*
 * Byte-view text helpers that fold only ASCII A to Z, so bytes above 127 compare exactly.
 * IndexOfIgnoringCase underlies GetAfter and GetBefore, EqualsIgnoringCase underlies
 * StartsWithIgnoringCase, and IsIP is built on LeadingNumber.
 */
#include "webclient/core/HTTPModule.h"

#include <QList>

#include <limits>

namespace HTTPModule {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

qsizetype IndexOfIgnoringCase(QByteArrayView text, QByteArrayView needle, qsizetype from)
{
    // An empty needle matches at `from` itself, so GetAfter with an empty separator returns the
    // whole text.
    if (needle.isEmpty())
        return from <= text.size() ? from : -1;
    for (qsizetype i = from; i + needle.size() <= text.size(); ++i) {
        qsizetype j = 0;
        while (j < needle.size() && lower(text[i + j]) == lower(needle[j]))
            ++j;
        if (j == needle.size())
            return i;
    }
    return -1;
}

bool StartsWithIgnoringCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.first(prefix.size()), prefix);
}

bool EqualsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

qint64 LeadingNumber(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    qint64 value = 0;
    // Ten below a tenth of the maximum, so value * 10 + 9 cannot overflow; once past it, the next
    // digit pins the value to the limit.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10 - 10;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value > limit ? limit : value * 10 + (text[i] - '0');
    // Example: " -42abc" skips the blank, takes the minus, reads 42, stops at 'a' and gives -42.
    return negative ? -value : value;
}

QByteArray GetAfter(QByteArrayView text, QByteArrayView separator)
{
    const qsizetype at = IndexOfIgnoringCase(text, separator);
    return at < 0 ? QByteArray() : text.sliced(at + separator.size()).toByteArray();
}

QByteArray GetBefore(QByteArrayView text, QByteArrayView separator)
{
    const qsizetype at = IndexOfIgnoringCase(text, separator);
    return at < 0 ? QByteArray() : text.first(at).toByteArray();
}

QByteArray Unquote(QByteArrayView text)
{
    // A lone quote is both the first and the last character, so it counts as quoted and gives an
    // empty array rather than a negative slice.
    if (text.size() >= 1 && text.front() == '"' && text.back() == '"')
        return text.size() == 1 ? QByteArray() : text.sliced(1, text.size() - 2).toByteArray();
    return text.toByteArray();
}

bool IsIP(QByteArrayView text)
{
    const QList<QByteArray> fields = text.toByteArray().split('.');
    if (fields.size() != 4)
        return false;
    for (const QByteArray& field : fields) {
        if (LeadingNumber(field) == 0 && field != "0")
            return false;
    }
    return true;
}

} // namespace HTTPModule
