#pragma once

#include <QByteArray>
#include <QString>

// Runs a Python 3 script with `input` on its standard input and returns its standard output. A script
// that fails (or a missing python3) fails the calling test with the script's error output.
QByteArray runPython(const QString& script, const QByteArray& input = {});
