#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

// Line-based settings files: UTF-8, written with LF line ends, read accepting LF, CR and CRLF.
namespace LineFile {
// Each line followed by LF.
QByteArray join(const QStringList& lines);

// A few dozen short lines: a larger file is not one of these, and is left alone.
inline constexpr qint64 MAX_BYTES = 1024 * 1024;

// The whole file, read as every settings file is (a regular file only, without waiting, within MAX_BYTES);
// nothing when it is missing or can't be read. Bytes handed to the writer thread and not on disk yet are read
// instead of the file.
std::optional<QByteArray> read(const QString& path);
// Whether the file is there, on disk or on its way to it.
bool exists(const QString& path);

// Replaces line n (from 1) of `file`, padding a short file with "_p:", and puts the result into `folder` under
// the file's name, through a copy in "Temp Data". Returns what to tell the user when the copy can't be written
// or put in place (the old file then stays whole); a missing file or folder is passed over without a word.
QString rewriteLine(const QString& file, const QString& folder, const QString& text, int n);
} // namespace LineFile

// Reads lines from an open device from its current position on. The device stays open.
class LineReader {
public:
    explicit LineReader(QIODevice& device);
    explicit LineReader(const QByteArray& bytes);

    bool atEnd() const { return m_position >= m_text.size(); }
    QString readLine();

private:
    QString m_text;
    qsizetype m_position{0};
};
