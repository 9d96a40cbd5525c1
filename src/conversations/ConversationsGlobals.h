#pragma once

#include <QString>

// The conversations subsystem's procedures of the shared module.
namespace Globals {

// Conversation files: one file per conversation in "Conversations" in the data folder, only ever appended to.

// The local date and time as "dd/MM/yyyy HH:mm:ss", whatever the user's locale: the names made from it read
// back with the right date and sort in time order.
QString GetShortDateTime();
// "15/12/2026 15:30:00" -> "15-12-2026_15+30+00"
QString SlugifyDateTime(const QString& text);
// "15-12-2026_15+30+00" -> "15/12/2026 15:30:00"
QString SlugifyReverseDateTime(const QString& text);
// Appends one transcript entry to the current conversation's file, starting a new file (named from the
// clock, the transcript so far written first) when Globals::CurrentConversation is empty.
void UpdateConversation(const QString& text);
// The whole text of a conversation file, CR line ends; "" when it is missing, unreadable or too large
// (the last after a message box).
QString ReadConversationFile(const QString& path);

// Conversation previews: the first words of each conversation in "Conversation Index", under the same name.

// The preview words of the conversation `fileName`, building its entry when it has none; "" when there is
// nothing to show.
QString GetConversationPreview(const QString& fileName);
void DeleteConversationPreview(const QString& fileName);

// The chat's own commands.

// Empties the transcript, the conversation field and the message list; the current file stays current.
void ClearChat();
// Asks whether to save the chat before a new one starts.
void NewChat();
// Caret and view to the end of the conversation field.
void UpdateScrollPosition();
// Prints the conversation field's text.
void PrintConversation();
// Exports `text` as a chat file that the user names. False only when the file could not be written (the
// user has been told); a cancelled dialog is no failure.
bool SaveChat(const QString& text);
// Makes a chat file that the user chooses the chat.
void LoadSavedChat();

// The conversations browser: fills its list with the page that Globals::ConversationListBeforeKey names.
void PopulateConversationList();

} // namespace Globals
