// Conversation procedures the rest of the program calls, in their least form until the real ones come.
#include "state/StandInHook.h"
#include "conversations/ConversationsGlobals.h"
#include "conversations/NewConversationDialog.h"

namespace Globals {

void LoadSavedChat() { StandInHook::called(QStringLiteral("LoadSavedChat")); }

void NewChat()
{
    StandInHook::called(QStringLiteral("NewChat"));
    NewConversationDialog::instance().ShowModal();
}

void PopulateConversationList() { StandInHook::called(QStringLiteral("PopulateConversationList")); }

void PrintConversation() { StandInHook::called(QStringLiteral("PrintConversation")); }

void SaveChat(const QString&) { StandInHook::called(QStringLiteral("SaveChat")); }

void UpdateScrollPosition() { StandInHook::called(QStringLiteral("UpdateScrollPosition")); }

} // namespace Globals
