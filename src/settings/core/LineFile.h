#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// Line-based settings files: UTF-8, written with LF line ends, read accepting LF, CR and CRLF.
namespace LineFile {
// Each line followed by LF.
QByteArray join(const QStringList& lines);
} // namespace LineFile

// Reads lines from an open device from its current position on. The device stays open.
class LineReader {
public:
    explicit LineReader(QIODevice& device);

    bool atEnd() const { return m_position >= m_text.size(); }
    QString readLine();

private:
    QString m_text;
    qsizetype m_position{0};
};
