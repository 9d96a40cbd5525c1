/*
 * Runs a Python 3 script with `-c` as a child process, feeds `input` to its standard input, and
 * returns whatever it printed; it waits ten seconds for the start and sixty for the end.
 */
#include "Python.h"

#include <QProcess>

#include <gtest/gtest.h>

QByteArray runPython(const QString& script, const QByteArray& input)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    if (!python.waitForStarted(10000)) {
        ADD_FAILURE() << "python3 did not start";
        return {};
    }
    python.write(input);
    // Closing the write channel sends end of input, so a script reading all of stdin can finish
    // instead of waiting.
    python.closeWriteChannel();
    if (!python.waitForFinished(60000)) {
        python.kill();
        python.waitForFinished();
        ADD_FAILURE() << "python3 did not finish";
        return {};
    }
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}
