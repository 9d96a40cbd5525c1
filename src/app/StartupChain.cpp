// The network start-up chain: the notice file, then the server date, then the HTTPS probe, driven by
// the watchdog timer; and the one-second step that finishes setting up the settings (without building the
// settings window: it fills itself from them when it is first shown).
#include "state/Globals.h"
#include "app/MainGlobals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "imagegen/ImageGlobals.h"
#include "platform/widgets/Fields.h"
#include "platform/ModeTimer.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"
#include "service/ServiceGlobals.h"
#include "settings/ApiKey.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingsGlobals.h"
#include "usage/UsageGlobals.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {
// Attempts of the date phase before it gives up.
constexpr int DATE_ATTEMPTS = 5;
constexpr int RETRY_PERIOD_MS = 10000;
} // namespace

void MainWin::UpdateCheckTimer_Action() { UpdateCheckThread->Run(); }

void MainWin::UpdateCheckThread_Run(CoopThread::Done done)
{
    SendButton->setEnabled(false);
    Globals::GetUpdateData();
    // A new run of the chain gets a fresh series of date requests, also after an earlier one gave up.
    Globals::RequestRetries = 0;
    RequestCheck->setMode(ModeTimer::Repeating);
    SetSendEnabled(true);
    if (Ui::Text(ChatPromptInput).isEmpty())
        SendButton->setEnabled(false);
    done();
}

// Each step reads the two lengths afresh: a step may change what the next one sees.
void MainWin::RequestCheck_Action()
{
    const auto noticeIn = [] { return Globals::NoticeSettled(); };

    if (noticeIn() && Globals::ServerDate.size() < 5) {
        if (DateCheckTimer->mode() == ModeTimer::Off)
            DateCheckTimer->setMode(ModeTimer::Repeating);
        if (Globals::RequestRetries >= DATE_ATTEMPTS) {
            Status->setText(u"Initialisation requests failed."_s);
            DateCheckTimer->setMode(ModeTimer::Off);
            RequestCheck->setMode(ModeTimer::Off);
        }
    } else {
        Globals::RequestRetries = 0;
    }

    if (noticeIn() && Globals::ServerDate.size() > 5 && !Globals::HttpsEnabled) {
        if (HTTPSTimer->mode() == ModeTimer::Off)
            HTTPSTimer->setMode(ModeTimer::Repeating);
    }

    if (noticeIn() && Globals::ServerDate.size() > 5) {
        Globals::InitialNetworkRequestsDone = true;
        RequestCheck->setMode(ModeTimer::Off);
        Globals::TryStartupUsageCheck();
    }
}

void MainWin::DateCheckTimer_Action()
{
    Globals::GetServerDate();
    DateCheckTimer->setPeriod(RETRY_PERIOD_MS);
    ++Globals::RequestRetries;
}

// One probe at a time: a fire while the probe still waits starts none, but still counts.
void MainWin::HTTPSTimer_Action()
{
    HTTPSThread->Run();
    HTTPSTimer->setPeriod(RETRY_PERIOD_MS);
    ++Globals::RequestRetries;
}

// The probe's answer is waited for by no one: it goes once the window is up, however soon its timer fires.
void MainWin::HTTPSThread_Run(CoopThread::Done done)
{
    afterFirstIdle([done = std::move(done)]() mutable { Globals::HttpsCheck(std::move(done)); });
}

void MainWin::RestartRequestCheck(int periodMs)
{
    RequestCheck->setPeriod(periodMs);
    RequestCheck->setMode(ModeTimer::Off);
    RequestCheck->setMode(ModeTimer::Repeating);
}

void MainWin::StartupTimer_Action()
{
    const qsizetype proxyLength = Globals::CurrentProxyServer.size();
    if (proxyLength > 5)
        Globals::CurrentHiddenProxyServer = Globals::CurrentProxyServer;
    else if (proxyLength < 5)
        Globals::CurrentHiddenProxyServer = ServiceEndpoints::chatProxy();

    // A settings window already built shows the settings now; one built later fills itself from them.
    if (PreferencesWindow* prefs = PreferencesWindow::existing()) {
        if (proxyLength > 5)
            prefs->proxyServerInput->setText(Globals::CurrentProxyServer);
        prefs->customHttpsEndpoint->setText(Globals::UserHTTPSEndpoint);
        prefs->customDalleEndpoint->setText(Globals::UserDalleEndpoint);
        prefs->APIKeyInput->setText(Globals::APIKey);
        prefs->CustomAIModel->setText(Globals::UserAIModel);
        prefs->OverridePOSTCheckbox->setChecked(Text::isTrue(Globals::OverridePOST));
        prefs->UserEmailInput->setText(Globals::CurrentUserEmail);
    }

    Globals::SetMaxTokens();
    Globals::SetContextMaxTokens();
    Globals::AppValidationDone = true;
    Globals::TryStartupUsageCheck();
    Globals::SetDefaultPrefs();
    PreferencesButton->setEnabled(true);

    // What was asked for before this step waited for it: it goes now, or waits on for the keyring.
    for (auto& [context, then] : std::exchange(m_afterStartupStep, {}))
        if (context)
            then();
}

// A once-timer is off again before its action runs: the step is due while it is armed and has not run yet.
bool MainWin::StartupStepDue() const { return !Globals::AppValidationDone && StartupTimer->mode() != ModeTimer::Off; }

void MainWin::AfterStartupStep(QObject* context, std::function<void()> then)
{
    if (StartupStepDue())
        m_afterStartupStep.emplace_back(context, std::move(then));
    else
        then();
}

namespace Globals {

bool DeferUntilStartupSettled(QObject* context, std::function<void()> retry)
{
    MainWin* main = MainWin::existing();
    if (main && main->StartupStepDue()) {
        // The retry checks again, so it then waits for the keyring too if that has not answered yet.
        main->AfterStartupStep(context, std::move(retry));
        return true;
    }
    return settings::apikey::deferUntilKnown(context, std::move(retry));
}

} // namespace Globals
