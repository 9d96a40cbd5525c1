/*
 * Implements the shared menu commands and binds them by name to a window's menu handlers. Each
 * command hands its work to a singleton window or a Globals routine and returns false, so the
 * default handling still runs after it.
 */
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

using namespace Qt::Literals::StringLiterals;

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
    // The settings window is initialised from Globals only once the application is initialised; it
    // is shown modally either way.
    if (App::instance().AppInitialised)
        Globals::InitialisePrefsWin();
    PreferencesWindow::instance().ShowModal();
    return false;
}

bool CheckUpdates()
{
    // Runs the same update-check thread that the main window's update timer runs.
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
    // The About window's remote-token thread starts before the debug window appears, and the open
    // flag is set afterwards.
    AboutWindow::instance().RemoteTokenRequestThread->Run();
    DebugTools::instance().ShowInFront();
    Globals::DebugWindowOpen = true;
    return false;
}

// Each name must match its menu item's name exactly, including the three without the Menu suffix.
void bindShared(OrvaneWindow& window)
{
    window.addMenuHandler(u"AboutMenu"_s, About);
    window.addMenuHandler(u"NewChatMenu"_s, NewChat);
    window.addMenuHandler(u"SaveChatMenu"_s, SaveChat);
    window.addMenuHandler(u"PreferencesMenu"_s, Preferences);
    window.addMenuHandler(u"CheckUpdatesMenu"_s, CheckUpdates);
    window.addMenuHandler(u"LoadChat"_s, LoadChat);
    window.addMenuHandler(u"ViewConversations"_s, ViewConversations);
    window.addMenuHandler(u"ViewDebugTools"_s, ViewDebugTools);
}

} // namespace MenuCommands
