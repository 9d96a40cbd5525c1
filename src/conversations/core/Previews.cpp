#include "conversations/core/Previews.h"

#include "state/Globals.h"
#include "conversations/core/ConversationFiles.h"
#include "platform/BackgroundWrites.h"
#include "platform/Files.h"
#include "platform/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace conversations {
namespace {

constexpr qint64 HEAD_SIZE = 500;
constexpr int WORD_COUNT = 5;
// An entry is one short line of words; more than this was not written by the program.
constexpr qint64 ENTRY_LIMIT = 64 * 1024;

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// An entry's second line; an entry that isn't a plain file of its own (a link, a FIFO) counts as missing.
std::optional<QByteArray> readSecondLine(const QString& path)
{
    const std::optional<QByteArray> bytes = Files::readRegularFile(path, ENTRY_LIMIT);
    if (!bytes)
        return std::nullopt;
    return secondLine(*bytes);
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

QByteArray secondLine(const QByteArray& bytes)
{
    qsizetype end1 = 0;
    while (end1 < bytes.size() && !isLineEnd(bytes[end1]))
        ++end1;
    if (end1 == bytes.size())
        return {};
    qsizetype start = end1 + 1;
    if (bytes[end1] == '\r' && start < bytes.size() && bytes[start] == '\n')
        ++start;
    qsizetype end2 = start;
    while (end2 < bytes.size() && !isLineEnd(bytes[end2]))
        ++end2;
    return bytes.mid(start, end2 - start);
}

} // namespace conversations

namespace Globals {

QString GetConversationPreview(const QString& fileName)
{
    if (!conversations::isUsableName(fileName))
        return {};
    const QString index = conversations::previewsFolder();
    Files::makePrivateFolder(index);
    const QString entryPath = index + QChar(u'/') + fileName;

    // An entry still on its way to the disk is built again from the conversation's head, and not written twice.
    const bool writing = BackgroundWrites::pending(entryPath);
    if (auto line = writing ? std::nullopt : conversations::readSecondLine(entryPath))
        return TextEncoding::decodeForCharset(*line, UserCharset);

    // Only a plain file of the folder is a conversation, as when it is opened: a link or a FIFO planted
    // there is neither followed nor waited on.
    const std::optional<QByteArray> head =
        Files::readRegularFile(conversations::conversationsFolder() + QChar(u'/') + fileName, conversations::HEAD_SIZE);
    if (!head)
        return {};
    const QByteArray text = conversations::previewText(*head);
    if (text.isEmpty())
        return {};
    // A preview that can't be stored is still shown; the list builds it again next time. Whatever else was
    // planted under the entry's name (a link, a FIFO) goes first: the entry is written in its place, never
    // through it. The writer stores it, so an exchange waits for no flush to disk.
    const QByteArray entry = text + '\n';
    if (!writing) {
        if (!Files::isPlainFile(entryPath))
            QFile::remove(entryPath);
        BackgroundWrites::run(
            {entryPath},
            [entryPath, entry] {
                QString reason = Files::writeAtomically(entryPath, entry);
                if (reason.isEmpty())
                    Files::setInvisible(entryPath, true);
                return reason;
            },
            nullptr, [](const QString&) {});
    }
    // The label line is not part of what a list shows, now or on any later read.
    return TextEncoding::decodeForCharset(conversations::secondLine(entry), UserCharset);
}

void DeleteConversationPreview(const QString& fileName)
{
    if (!conversations::isUsableName(fileName))
        return;
    const QString entryPath = conversations::previewsFolder() + QChar(u'/') + fileName;
    BackgroundWrites::settle(entryPath);
    if (QFileInfo(entryPath).isFile())
        QFile::remove(entryPath);
}

} // namespace Globals
