// The main window's behaviour: open, close and language; prompt and Send; buttons and indicators; the
// network start-up chain. For now only what start-up needs: each handler does the least.
#include "app/App.h"
#include "app/MainWin.h"
#include "app/Globals.h"
#include "app/MenuCommands.h"
#include "chat/ChatGlobals.h"
#include "settings/SettingsGlobals.h"
#include "usage/UsageGlobals.h"
#include "usage/UsageWin.h"

#include <QCoreApplication>

void MainWin::Event_Open()
{
    // The first load of the settings, once per run.
    if (!App::instance().AppInitialised) {
        CreatePreferencesFile();
        Globals::PopulateMenus();
        Globals::LoadingPreferences = true;
        Globals::SetMenuDefaults();
        Globals::LoadingPreferences = false;
        Globals::SetDefaultPrefs();
        Globals::SetMaxTokens();
        App::instance().AppInitialised = true;
    }
}

// Closing the main window ends the program, whatever other window is still open.
void MainWin::Event_Close() { QCoreApplication::quit(); }

bool MainWin::Event_KeyDown(QKeyEvent*) { return false; }

void MainWin::HandleLanguage() {}

bool MainWin::ChatPromptInput_KeyDown(QKeyEvent*) { return false; }
void MainWin::ChatPromptInput_TextChange() {}
void MainWin::SendButton_Action() {}
void MainWin::RequestThread_Run(CoopThread::Done done) { done(); }

bool MainWin::PreferencesButton_MouseDown() { return false; }
void MainWin::PreferencesButton_Action() { MenuCommands::Preferences(); }
bool MainWin::BrackwellLink_MouseDown() { return false; }
void MainWin::NewChatButton_Action() { MenuCommands::NewChat(); }
void MainWin::Save_Action() { MenuCommands::SaveChat(); }
bool MainWin::LowerCopyright_MouseDown() { return false; }
bool MainWin::ImageGenerateButton_MouseDown() { return false; }
void MainWin::ImageGenerateButton_Action() {}
void MainWin::ConversationsButton_Action() { MenuCommands::ViewConversations(); }

void MainWin::UsageButton_Action()
{
    Globals::ShowUsageDetails();
    UsageWin::instance().show();
}

void MainWin::HttpsStatusIndicator_MouseEnter() {}
void MainWin::HttpsStatusIndicator_MouseExit() {}

void MainWin::UpdateCheckTimer_Action() {}
void MainWin::UpdateCheckThread_Run(CoopThread::Done done) { done(); }
void MainWin::StartupTimer_Action() {}
void MainWin::HTTPSTimer_Action() {}
void MainWin::DateCheckTimer_Action() {}
void MainWin::RequestCheck_Action() {}
void MainWin::HTTPSThread_Run(CoopThread::Done done) { done(); }
