#pragma once

#include <QString>

// Acting on every stored conversation at once.
namespace conversations {

// Deletes every visible item of the conversations folder (links themselves, never their targets; folders
// only when empty; the folder itself stays), then every item of the preview folder and that folder.
// A folder that is missing is skipped. Returns how many items could not be deleted.
int deleteAllConversations(const QString& conversationsFolder, const QString& previewsFolder);

// Copies every visible regular file of the conversations folder into `target` under its own name, byte for
// byte. Links and folders are skipped, so nothing from outside the folder is copied. A file already there
// is replaced whole, never left half-written. Returns how many files could not be copied.
int exportAllConversations(const QString& conversationsFolder, const QString& target);

} // namespace conversations
