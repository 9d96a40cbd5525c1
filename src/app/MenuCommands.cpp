#include "app/MenuCommands.h"

#include "app/App.h"
#include "state/Globals.h"
#include "app/MainWin.h"
#include "conversations/Conversations.h"
#include "conversations/ConversationsGlobals.h"
#include "service/AboutWindow.h"
#include "service/DebugTools.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingsGlobals.h"

namespace MenuCommands {

bool About()
{
    AboutWindow::instance().ShowInFront();
    return false;
}

bool NewChat()
{
    Globals::NewChat();
    return false;
}

bool SaveChat()
{
    Globals::SaveChat(Globals::ConversationHistory);
    return false;
}

bool Preferences()
{
    // Until the one-second start-up step has filled the window, a Save there would write the form's
    // placeholders over the settings (the key and the endpoints among them).
    if (!Globals::AppValidationDone)
        return false;
    if (App::instance().AppInitialised)
        Globals::InitialisePrefsWin();
    PreferencesWindow::instance().ShowModal();
    return false;
}

bool CheckUpdates()
{
    MainWin::instance().UpdateCheckThread->Run();
    return false;
}

bool LoadChat()
{
    Globals::LoadSavedChat();
    return false;
}

bool ViewConversations()
{
    Globals::PopulateConversationList();
    Conversations::instance().ShowInFront();
    return false;
}

bool ViewDebugTools()
{
    AboutWindow::instance().RemoteTokenRequestThread->Run();
    DebugTools::instance().ShowInFront();
    Globals::DebugWindowOpen = true;
    return false;
}

void bindShared(OrvaneWindow& window)
{
    window.addMenuHandler(QStringLiteral("AboutMenu"), About);
    window.addMenuHandler(QStringLiteral("NewChatMenu"), NewChat);
    window.addMenuHandler(QStringLiteral("SaveChatMenu"), SaveChat);
    window.addMenuHandler(QStringLiteral("PreferencesMenu"), Preferences);
    window.addMenuHandler(QStringLiteral("CheckUpdatesMenu"), CheckUpdates);
    window.addMenuHandler(QStringLiteral("LoadChat"), LoadChat);
    window.addMenuHandler(QStringLiteral("ViewConversations"), ViewConversations);
    window.addMenuHandler(QStringLiteral("ViewDebugTools"), ViewDebugTools);
}

} // namespace MenuCommands
