/*
 * Reads and rewrites line-based settings files. `read` prefers bytes queued for the writer thread
 * over what is on disk. `rewriteLine` reads through `read`, splits the text with `LineReader`,
 * replaces or pads line n, writes the joined lines to "temp.txt" in "Temp Data" and renames that
 * copy onto the target. `LineReader` keeps the decoded text and a position, and each call moves
 * past exactly one line end.
 */
#include "settings/core/LineFile.h"

#include "platform/BackgroundWrites.h"
#include "platform/Files.h"
#include "settings/core/DataFolders.h"
#include "settings/core/SettingsCoreGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace LineFile {

QByteArray join(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        out += line.toUtf8();
        out += '\n';
    }
    return out;
}

std::optional<QByteArray> read(const QString& path)
{
    // A write still on its way to disk (or waiting for room there) is the file as the program means it.
    if (std::optional<QByteArray> queued = BackgroundWrites::intended(path))
        return queued;
    return Files::readWholeFile(path, MAX_BYTES).bytes;
}

bool exists(const QString& path) { return BackgroundWrites::intended(path) || QFileInfo(path).isFile(); }

QString rewriteLine(const QString& file, const QString& folder, const QString& text, int n)
{
    // Empty names and a missing file or folder return "", so the caller shows no message.
    if (file.isEmpty() || folder.isEmpty() || !QFileInfo(file).isFile() || !QFileInfo(folder).isDir())
        return {};
    if (!QFileInfo(DataFolders::appDataFolder()).isDir())
        return {};
    const QString tempFolder = DataFolders::tempDataFolder();
    if (!Files::makePrivateFolder(tempFolder).isEmpty())
        return {};
    const QString temp = tempFolder + u"/temp.txt"_s;
    QFile::remove(temp); // a leftover of an interrupted rewrite

    const std::optional<QByteArray> source = read(file);
    if (!source)
        return {};
    LineReader reader(*source);
    QStringList lines;
    while (!reader.atEnd())
        lines.append(reader.readLine());
    // When n is below 1, no line is changed, but the file is still written out again.
    if (n >= 1) {
        if (lines.size() >= n) {
            lines[n - 1] = text;
        } else {
            while (lines.size() < n - 1)
                lines.append(u"_p:"_s);
            lines.append(text);
        }
    }

    const QString target = folder + u'/' + QFileInfo(file).fileName();
    auto fail = [&](const QString& reason) {
        QFile::remove(temp);
        return u"Orvane could not rewrite \"%1\":"_s.arg(QDir::toNativeSeparators(target)) + u"\r"_s + reason;
    };

    // The copy is complete on disk before it replaces the file, and the rename replaces it in one step:
    // a crash at any point leaves either the old file or the new one.
    QFile copy(temp);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(copy.errorString());
    const QByteArray data = join(lines);
    if (const QString reason = Files::writeToDisk(copy, data); !reason.isEmpty()) {
        copy.close();
        return fail(reason);
    }
    copy.close();
    // The copy takes the source's permissions, so the renamed file keeps the old file's mode.
    copy.setPermissions(QFile::permissions(file));
    Files::setTypeAndCreator(temp, "pref", "BRWK");
    // `::rename` does not copy across file systems; when it fails, errno's text becomes the
    // reason.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(qt_error_string(errno));
    return {};
}

} // namespace LineFile

LineReader::LineReader(QIODevice& device) : m_text(QString::fromUtf8(device.readAll())) {}

LineReader::LineReader(const QByteArray& bytes) : m_text(QString::fromUtf8(bytes)) {}

QString LineReader::readLine()
{
    qsizetype end = m_position;
    while (end < m_text.size() && m_text[end] != u'\n' && m_text[end] != u'\r')
        ++end;
    const QString line = m_text.mid(m_position, end - m_position);
    // CR LF counts as one line end, and a lone CR counts as one too: "a\r\nb" gives "a", then "b".
    if (end < m_text.size() && m_text[end] == u'\r' && end + 1 < m_text.size() && m_text[end + 1] == u'\n')
        ++end;
    // After a final LF the position equals the size, so "a\n" yields only "a" and no trailing
    // empty line.
    m_position = end + 1;
    return line;
}

namespace Globals {

QString ReadFileByLine(LineReader& stream, int n)
{
    int count = 1;
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (count == n)
            return line;
        if (count == 49)
            return u"Couldn't find specified line, and reached search limit"_s;
        ++count;
    }
    return {};
}

} // namespace Globals
