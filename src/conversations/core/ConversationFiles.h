#pragma once

#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QString>

// Where conversations and their previews live, and the file steps they share.
namespace conversations {

// The data folder, and the two folders of this subsystem inside it.
QString appDataFolder();
QString conversationsFolder();
QString previewsFolder();

// Whether `name` can name a file directly inside a folder: not empty, no "/", no NUL, not "." or "..".
bool isUsableName(const QString& name);

// Whether the conversation file is larger than a conversation is read (ReadConversationFile refuses it).
bool tooLargeToOpen(const QString& path);

// Appends the bytes in one write, creating the file private to the user (0600). Returns "" or the reason.
QString appendToFile(const QString& path, const QByteArray& bytes);

// A conversation file's bytes, LFs dropped (a copy edited elsewhere may have CR LF line ends), read in one
// piece. A file over the size limit is refused before anything is read, with the message box that says so.
// Empty when the file is missing, unreadable or too large.
QByteArray readConversationBytes(const QString& path);

// A conversation as it was read, decoded only when its whole text is wanted.
struct StoredConversation {
    QByteArray bytes;
    TextEncoding::Encoding encoding{TextEncoding::Encoding::MacRoman};

    QString text() const { return TextEncoding::decode(bytes, encoding); }
};

} // namespace conversations
