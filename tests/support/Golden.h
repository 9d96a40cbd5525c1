#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Compares bytes with the golden file data/<name>. On a mismatch the actual bytes go to <name>.actual beside
// it and the diff is printed; ORVANE_UPDATE_GOLDEN=1 rewrites the golden file instead, for review.
inline void expectMatchesGolden(const QByteArray& actual, const QString& name)
{
    const QString golden = QString::fromUtf8(ORVANE_TEST_DATA "/") + name;
    if (qEnvironmentVariableIntValue("ORVANE_UPDATE_GOLDEN") == 1) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(actual);
        return;
    }
    QFile in(golden);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "no golden file " << golden.toStdString();
    const QByteArray expected = in.readAll();
    if (actual == expected)
        return;
    const QString actualPath = golden + u".actual"_s;
    QFile out(actualPath);
    if (out.open(QIODevice::WriteOnly))
        out.write(actual);
    out.close();
    QProcess diff;
    diff.start(u"diff"_s, {u"-u"_s, u"-a"_s, golden, actualPath});
    diff.waitForFinished();
    ADD_FAILURE() << name.toStdString() << " differs from its golden file:\n"
                  << diff.readAllStandardOutput().toStdString();
}
