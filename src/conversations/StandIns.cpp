// Conversation procedures the rest of the program calls, in their least form until the real ones come.
#include "state/StandInHook.h"
#include "conversations/ConversationsGlobals.h"
#include "conversations/NewConversationDialog.h"

using namespace Qt::Literals::StringLiterals;

namespace Globals {

void LoadSavedChat() { StandInHook::called(u"LoadSavedChat"_s); }

void NewChat()
{
    StandInHook::called(u"NewChat"_s);
    NewConversationDialog::instance().ShowModal();
}

void PopulateConversationList() { StandInHook::called(u"PopulateConversationList"_s); }

void PrintConversation() { StandInHook::called(u"PrintConversation"_s); }

void SaveChat(const QString&) { StandInHook::called(u"SaveChat"_s); }

void UpdateScrollPosition() { StandInHook::called(u"UpdateScrollPosition"_s); }

} // namespace Globals
