/*
 * Deletes or exports every stored conversation at once. Deletion removes each visible item of the
 * conversations folder, then everything in the previews folder (hidden items included) and that
 * folder itself. Export copies each visible regular file into the target through an atomic file.
 * Each item that fails adds one to the count, and the work goes on.
 */
#include "conversations/core/AllConversations.h"

#include "conversations/core/ConversationList.h"
#include "platform/Files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace conversations {
namespace {

// Each read takes at most 65536 bytes, so a large file is never held in memory whole.
constexpr qint64 COPY_PIECE = 1 << 16;

// Exported conversations are the user's own files: readable as any file the user makes.
constexpr QFileDevice::Permissions EXPORT_PERMISSIONS =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Removes one item without following it: a link goes, its target stays; a folder goes only when empty.
bool removeItem(const QString& path)
{
    const QFileInfo info(path);
    // A link to a folder also reports isDir, so the link check sends it to QFile::remove, which
    // takes the link only.
    if (info.isDir() && !info.isSymLink())
        return QDir().rmdir(path);
    return QFile::remove(path);
}

// The copy replaces an existing target only once it is complete on disk.
bool copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    Files::AtomicFile copy(to, EXPORT_PERMISSIONS, Files::Links::Follow);
    for (;;) {
        const QByteArray piece = source.read(COPY_PIECE);
        if (piece.isEmpty())
            break;
        if (!copy.write(piece))
            break;
    }
    // A read error marks the copy failed, so commit leaves any existing target as it was.
    if (source.error() != QFileDevice::NoError)
        copy.fail(source.errorString());
    return copy.commit().isEmpty();
}

} // namespace

int deleteAllConversations(const QString& conversationsFolder, const QString& previewsFolder)
{
    int failures = 0;
    if (QFileInfo(conversationsFolder).isDir()) {
        for (const QString& name : visibleItems(conversationsFolder))
            failures += removeItem(conversationsFolder + QChar(u'/') + name) ? 0 : 1;
    }
    if (QFileInfo(previewsFolder).isDir()) {
        // Paths are gathered before any is removed, so removals don't change the folder while it
        // is being walked.
        QStringList names;
        QDirIterator it(previewsFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            names.append(it.filePath());
        }
        for (const QString& path : names)
            failures += removeItem(path) ? 0 : 1;
        // This fails, and counts one, when anything is left inside, such as a folder that was not
        // empty.
        failures += QDir().rmdir(previewsFolder) ? 0 : 1;
    }
    return failures;
}

int exportAllConversations(const QString& conversationsFolder, const QString& target)
{
    if (!QFileInfo(conversationsFolder).isDir())
        return 0;
    int failures = 0;
    for (const QString& name : visibleItems(conversationsFolder)) {
        const QFileInfo info(conversationsFolder + QChar(u'/') + name);
        // isFile is true for a link to a file, so links are ruled out first.
        if (info.isSymLink() || !info.isFile())
            continue;
        failures += copyFile(info.filePath(), target + QChar(u'/') + name) ? 0 : 1;
    }
    return failures;
}

} // namespace conversations
