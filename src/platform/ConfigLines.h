#pragma once

#include <QList>
#include <QString>

// The "key=value" settings files the program and the local service read. Blank lines and lines that start
// with "#" are skipped; "#" after a blank or a tab starts a comment to the end of the line (a value never
// needs " #"), so a line can carry its own explanation. Key and value are trimmed.
namespace ConfigLines {

struct Line {
    int number{0}; // 1-based
    QString key;
    QString value;
    bool hasEquals{true}; // false: a line that is neither blank, a comment nor "key=value"
};

QList<Line> parse(const QString& text);

} // namespace ConfigLines
