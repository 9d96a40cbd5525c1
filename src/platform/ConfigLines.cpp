/*
 * Splits text into lines, drops comments and blank lines, and splits each remaining line at its
 * first '=' into a trimmed key and value, keeping the line's 1-based number.
 */
#include "platform/ConfigLines.h"

namespace ConfigLines {
namespace {

// The line without a trailing comment: "#" at its start or after white space.
QString withoutComment(const QString& line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A '#' inside a word, as in "a#b", stays part of the text.
        if (line[i] == u'#' && (i == 0 || line[i - 1].isSpace()))
            return line.left(i);
    }
    return line;
}

} // namespace

QList<Line> parse(const QString& text)
{
    QList<Line> lines;
    const QStringList raw = text.split(u'\n');
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QString line = withoutComment(raw[i]).trimmed();
        if (line.isEmpty())
            continue;
        Line entry;
        entry.number = int(i + 1);
        // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            entry.hasEquals = false;
        } else {
            entry.key = line.left(eq).trimmed();
            entry.value = line.mid(eq + 1).trimmed();
        }
        lines.append(entry);
    }
    return lines;
}

} // namespace ConfigLines
