/*
 * Runs a python3 one-liner as a child process, feeds it input and returns its standard output,
 * turning a start failure, a timeout or a failed exit into a test failure.
 */
#include "Python.h"

#include "OrvaneTest.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

QByteArray runPython(const QString& script, const QStringList& args, const QByteArray& input)
{
    QProcess python;
    python.start(u"python3"_s, QStringList{u"-c"_s, script} + args);
    if (!python.waitForStarted(ProgramDeadlineMs)) {
        ADD_FAILURE() << "python3 did not start: " << python.errorString().toStdString();
        return {};
    }
    python.write(input);
    // Closing stdin gives the script end of input, so its reads return.
    python.closeWriteChannel();
    if (!python.waitForFinished(ProgramDeadlineMs)) {
        // Killed and reaped so no process outlives the test.
        python.kill();
        python.waitForFinished();
        ADD_FAILURE() << "python3 did not finish";
        return {};
    }
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}
