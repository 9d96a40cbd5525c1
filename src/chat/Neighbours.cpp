#include "chat/MessageList.h"

// PLACEHOLDER: wired to the conversation files and the debug-tools window once they exist.
namespace chat {

void appendToConversationFile(const QString&) {}
void setDebugMessages(const QString&) {}
void setDebugTotalTokens(const QString&) {}

} // namespace chat
