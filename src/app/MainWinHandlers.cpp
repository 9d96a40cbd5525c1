// The main window's behaviour: open, close and language; prompt and Send; buttons and indicators; the
// network start-up chain. For now only what start-up needs: each handler does the least.
#include "app/App.h"
#include "app/MainWin.h"
#include "app/Globals.h"
#include "app/MenuCommands.h"
#include "chat/ChatGlobals.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingsGlobals.h"
#include "usage/UsageGlobals.h"
#include "usage/UsageWin.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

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
// One second after the window opened: the settings window gets the settings the file gave, and only then
// may the settings defaults act and Settings open.
void MainWin::StartupTimer_Action()
{
    PreferencesWindow& prefs = PreferencesWindow::instance();
    if (Globals::CurrentProxyServer.size() > 5) {
        Globals::CurrentHiddenProxyServer = Globals::CurrentProxyServer;
        prefs.proxyServerInput->setText(Globals::CurrentProxyServer);
    } else if (Globals::CurrentProxyServer.size() < 5) {
        Globals::CurrentHiddenProxyServer = ServiceEndpoints::chatProxy();
    }
    prefs.customHttpsEndpoint->setText(Globals::UserHTTPSEndpoint);
    prefs.customDalleEndpoint->setText(Globals::UserDalleEndpoint);
    prefs.APIKeyInput->setText(Globals::APIKey);
    prefs.CustomAIModel->setText(Globals::UserAIModel);
    prefs.OverridePOSTCheckbox->setChecked(Text::isTrue(Globals::OverridePOST));
    prefs.UserEmailInput->setText(Globals::CurrentUserEmail);
    Globals::SetMaxTokens();
    Globals::SetContextMaxTokens();
    Globals::AppValidationDone = true;
    Globals::TryStartupUsageCheck();
    Globals::SetDefaultPrefs();
    PreferencesButton->setEnabled(true);
}
void MainWin::HTTPSTimer_Action() {}
void MainWin::DateCheckTimer_Action() {}
void MainWin::RequestCheck_Action() {}
void MainWin::HTTPSThread_Run(CoopThread::Done done) { done(); }
