#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Independent software to check our output against. Runs `python3 -c script args...` with `input` on its
// standard input and returns its standard output as it came. A script that fails (or a missing python3)
// fails the calling test with the script's error output.
QByteArray runPython(const QString& script, const QStringList& args = {}, const QByteArray& input = {});

// The same for a script that prints text: its output as UTF-8, trimmed.
inline QString runPythonText(const QString& script, const QStringList& args = {})
{
    return QString::fromUtf8(runPython(script, args)).trimmed();
}
