#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Small text helpers of the plain-HTTP client. Searches ignore ASCII letter case.
namespace HTTPModule {

// The text after the first occurrence of the separator; empty when it does not occur.
QByteArray GetAfter(QByteArrayView text, QByteArrayView separator);
// The text before the first occurrence of the separator; empty (not the whole text) when it does not occur.
QByteArray GetBefore(QByteArrayView text, QByteArrayView separator);
// Without its first and last character when it begins and ends with a double quote; a lone quote gives "".
QByteArray Unquote(QByteArrayView text);
// Four dot-separated fields, each numeric: its leading number is not zero, or it is exactly "0". No range
// check; only cookie defaults ask this, never the choice of where to connect.
bool IsIP(QByteArrayView text);

// The first case-insensitive occurrence of the needle from `from` on, or -1.
qsizetype IndexOfIgnoringCase(QByteArrayView text, QByteArrayView needle, qsizetype from = 0);
bool StartsWithIgnoringCase(QByteArrayView text, QByteArrayView prefix);
bool EqualsIgnoringCase(QByteArrayView a, QByteArrayView b);
// The whole number at the start of the text (blanks and one sign allowed first), 0 when there is none;
// saturates instead of overflowing.
qint64 LeadingNumber(QByteArrayView text);

} // namespace HTTPModule
