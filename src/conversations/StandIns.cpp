// Conversation procedures the rest of the program calls, in their least form until the real ones come.
#include "app/CallLog.h"
#include "conversations/ConversationsGlobals.h"
#include "conversations/NewConversationDialog.h"

namespace Globals {

void LoadSavedChat() { CallLog::record(QStringLiteral("LoadSavedChat")); }

void NewChat()
{
    CallLog::record(QStringLiteral("NewChat"));
    NewConversationDialog::instance().ShowModal();
}

void PopulateConversationList() { CallLog::record(QStringLiteral("PopulateConversationList")); }

void PrintConversation() { CallLog::record(QStringLiteral("PrintConversation")); }

void SaveChat(const QString&) { CallLog::record(QStringLiteral("SaveChat")); }

void UpdateScrollPosition() { CallLog::record(QStringLiteral("UpdateScrollPosition")); }

} // namespace Globals
