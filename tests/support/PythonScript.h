#pragma once

#include <QString>
#include <QStringList>

// Runs `python3 -c script args...` and returns what it printed (trimmed); a test failure, naming the
// error output, when python3 fails. Independent software to check our output against.
QString runPythonScript(const QString& script, const QStringList& args = {});
