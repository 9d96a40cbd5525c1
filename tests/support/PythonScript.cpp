/*
 * Runs a python3 one-liner with a 30-second limit and returns its trimmed output, adding a test
 * failure when it does not finish or exits badly.
 */
#include "PythonScript.h"

#include <QProcess>

#include <gtest/gtest.h>

QString runPythonScript(const QString& script, const QStringList& args)
{
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + args);
    const bool finished = python.waitForFinished(30000);
    // Read before the check, so output comes back even from a failed run.
    const QString out = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    if (!finished || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << python.errorString().toStdString() << "\n"
                      << python.readAllStandardError().toStdString();
    }
    return out;
}
