#include "conversations/Previews.h"

#include "state/Globals.h"
#include "conversations/ConversationFiles.h"
#include "conversations/ConversationsGlobals.h"
#include "platform/Files.h"
#include "platform/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace conversations {
namespace {

constexpr qint64 HEAD_SIZE = 500;
constexpr int WORD_COUNT = 5;
constexpr qint64 READ_PIECE = 512;

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Line 2 of `bytes`, or nothing while `bytes` may still be cut short of deciding it.
std::optional<QByteArray> secondLine(const QByteArray& bytes, bool complete)
{
    qsizetype end1 = 0;
    while (end1 < bytes.size() && !isLineEnd(bytes[end1]))
        ++end1;
    if (end1 == bytes.size())
        return complete ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    qsizetype start = end1 + 1;
    if (bytes[end1] == '\r') {
        // A CR as the last byte read may be the first half of a CRLF.
        if (start == bytes.size() && !complete)
            return std::nullopt;
        if (start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    qsizetype end2 = start;
    while (end2 < bytes.size() && !isLineEnd(bytes[end2]))
        ++end2;
    if (end2 == bytes.size() && !complete)
        return std::nullopt;
    return bytes.mid(start, end2 - start);
}

// Reads an entry only as far as its second line; an entry that won't open counts as missing.
std::optional<QByteArray> readSecondLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes;
    for (;;) {
        const QByteArray piece = file.read(READ_PIECE);
        bytes.append(piece);
        const bool complete = piece.isEmpty() || file.atEnd();
        if (auto line = secondLine(bytes, complete))
            return line;
    }
}

QByteArray readHead(const QString& path, bool& ok)
{
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    return ok ? file.read(HEAD_SIZE) : QByteArray();
}

} // namespace

QByteArray previewText(const QByteArray& head)
{
    QByteArray text;
    int words = 0;
    qsizetype p = 0;
    while (p < head.size() && words < WORD_COUNT) {
        while (p < head.size() && head[p] == ' ')
            ++p;
        qsizetype end = head.indexOf(' ', p);
        if (end < 0)
            end = head.size();
        if (p < end) {
            if (!text.isEmpty())
                text.append(' ');
            text.append(head.constData() + p, end - p);
            ++words;
        }
        p = end + 1;
    }
    return text;
}

QByteArray secondLine(const QByteArray& bytes) { return *secondLine(bytes, true); }

} // namespace conversations

namespace Globals {

QString GetConversationPreview(const QString& fileName)
{
    if (!conversations::isUsableName(fileName))
        return {};
    const QString index = conversations::previewsFolder();
    Files::makePrivateFolder(index);
    const QString entryPath = index + QChar(u'/') + fileName;

    if (QFileInfo(entryPath).isFile()) {
        if (auto line = conversations::readSecondLine(entryPath))
            return TextEncoding::decodeForCharset(*line, UserCharset);
    }

    bool ok = false;
    const QByteArray head = conversations::readHead(conversations::conversationsFolder() + QChar(u'/') + fileName, ok);
    if (!ok)
        return {};
    const QByteArray text = conversations::previewText(head);
    if (text.isEmpty())
        return {};
    // A preview that can't be stored is still shown; the list builds it again next time.
    const QByteArray entry = text + '\n';
    if (Files::writeAtomically(entryPath, entry).isEmpty())
        Files::setInvisible(entryPath, true);
    // The label line is not part of what a list shows, now or on any later read.
    return TextEncoding::decodeForCharset(conversations::secondLine(entry), UserCharset);
}

void DeleteConversationPreview(const QString& fileName)
{
    if (!conversations::isUsableName(fileName))
        return;
    const QString entryPath = conversations::previewsFolder() + QChar(u'/') + fileName;
    if (QFileInfo(entryPath).isFile())
        QFile::remove(entryPath);
}

} // namespace Globals
