#pragma once

#include <QString>

// What the message list hands to its neighbours: the conversation file and the debug-tools window.
namespace chat {

// Appends a message to the current conversation file.
void appendToConversationFile(const QString& text);
// The debug-tools window's counters; written only while it is open.
void setDebugMessages(const QString& text);
void setDebugTotalTokens(const QString& text);

} // namespace chat
