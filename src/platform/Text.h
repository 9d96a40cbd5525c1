#pragma once

#include <QString>
#include <QStringView>

// Comparisons of settings, labels, keys, header names, kinds and extensions ignore case everywhere in
// the program: use these, never a plain ==.
namespace Text {

bool equals(QStringView a, QStringView b);
bool startsWith(const QString& text, const QString& prefix);
bool endsWith(const QString& text, const QString& suffix);
bool contains(const QString& text, const QString& needle);
// Position of needle at or after `from`, or -1.
qsizetype indexOf(const QString& text, const QString& needle, qsizetype from = 0);
qsizetype indexOf(QStringView text, QStringView needle, qsizetype from = 0);
// Every occurrence of `from` replaced by `to`, ignoring case.
QString replaceAll(QString text, const QString& from, const QString& to);
// A switch setting is on when it reads "True" in any case.
bool isTrue(const QString& value);
// The number a text begins with: leading blanks skipped, an optional sign, then digits ("  -12px" gives -12).
// No digits give 0; a number beyond the range gives the nearest limit.
qint64 leadingInteger(const QString& text);
// The value of a hexadecimal digit of either case, or -1 (a byte or a character: QChar::unicode()).
int hexDigit(char32_t c);

// Text from outside (a server's message, an error page) cut to at most `max` characters, "…" marking the
// cut, before it reaches a box, a label or a field: laying out megabytes of text freezes the window.
QString shortened(const QString& text, qsizetype max = 4000);

} // namespace Text
