#include "platform/Text.h"

namespace Text {

bool equals(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool startsWith(const QString& text, const QString& prefix) { return text.startsWith(prefix, Qt::CaseInsensitive); }

bool endsWith(const QString& text, const QString& suffix) { return text.endsWith(suffix, Qt::CaseInsensitive); }

bool contains(const QString& text, const QString& needle) { return text.contains(needle, Qt::CaseInsensitive); }

qsizetype indexOf(const QString& text, const QString& needle, qsizetype from)
{
    return text.indexOf(needle, from, Qt::CaseInsensitive);
}

QString replaceAll(QString text, const QString& from, const QString& to)
{
    if (from.isEmpty())
        return text;
    return text.replace(from, to, Qt::CaseInsensitive);
}

bool isTrue(const QString& value) { return equals(value, QStringLiteral("True")); }

} // namespace Text
