#pragma once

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

} // namespace conversations
