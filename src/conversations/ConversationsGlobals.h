#pragma once

#include "conversations/core/ConversationFiles.h"
#include "conversations/core/Previews.h"

#include <QString>

// The conversations subsystem's procedures of the shared module.
namespace Globals {

// Conversation files (conversations/core/ConversationFiles.h), with what went wrong shown.

// Appends one transcript entry to the current conversation's file (conversations::appendConversationEntry)
// and tells the user what went wrong. Returns the characters the file got as "?" (each once), for the chat
// to name when its exchange ends.
QString UpdateConversation(const QString& text);
// The same for the file of an earlier conversation (conversations::appendToEarlierConversation).
QString UpdateEarlierConversation(const QString& name, const QString& text);
// The whole text of a conversation file, CR line ends; "" when it is missing, unreadable or too large
// (the last after a message box).
QString ReadConversationFile(const QString& path);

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
