#include "app/App.h"

#include "state/Globals.h"
#include "state/Version.h"
#include "app/MainGlobals.h"
#include "app/MainWin.h"
#include "app/Menu.h"
#include "app/MenuCommands.h"
#include "conversations/NewConversationDialog.h"
#include "imagegen/ImageGenerateWin.h"
#include "platform/BackgroundWrites.h"
#include "platform/QuitSignals.h"
#include "platform/widgets/Style.h"
#include "platform/ServiceEndpoints.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Window.h"
#include "service/AboutWindow.h"
#include "service/DebugTools.h"
#include "settings/PreferencesWindow.h"
#include "settings/SecretSettings.h"
#include "appearance/AppearanceGlobals.h"
#include "settings/SettingsGlobals.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

App::App()
{
    Q_ASSERT(!s_instance);
    s_instance = this;
    Style::install();
    // The services file is read when an address is first needed; what can't be used in it is shown in a box.
    ServiceEndpoints::setProblemReporter([](const QString& text) { Ui::MsgBox(text); });
    // Files written behind the window (usage figures, alerts, index entries) keep their old copy when a write
    // fails; the user is told once per file.
    BackgroundWrites::setFailureReporter([](const QString& path, const QString& reason) {
        Ui::MsgBox(u"Orvane could not write \"%1\":"_s.arg(QDir::toNativeSeparators(path)) + u"\r"_s + reason);
    });
    m_menu = std::make_unique<Menu>();
    OrvaneWindow::setMenuBarInstaller([this](OrvaneWindow& window) {
        if (window.answersSharedCommands())
            MenuCommands::bindShared(window);
        m_menu->installOn(window);
        for (QMenu* menu : window.findChildren<QMenu*>())
            connect(menu, &QMenu::aboutToShow, this, &App::Event_EnableMenuItems, Qt::UniqueConnection);
    });
    // Usage figures, the allowance and images are written behind the window: all of it is on disk before the
    // program ends.
    // Files whose last write failed get one more try first: the disk may have room by now.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] {
        BackgroundWrites::retryFailed();
        BackgroundWrites::settle();
    });
}

App::~App()
{
    m_retryTimer.reset();
    m_quitSignals.reset();
    BackgroundWrites::settle();
    OrvaneWindow::setMenuBarInstaller({});
    ServiceEndpoints::setProblemReporter({});
    BackgroundWrites::setFailureReporter({});
    s_instance = nullptr;
}

App& App::instance()
{
    Q_ASSERT(s_instance);
    return *s_instance;
}

void App::quitOnSignals(bool on)
{
    if (!on)
        m_quitSignals.reset();
    else if (!m_quitSignals)
        m_quitSignals = std::make_unique<QuitSignals>([] { Globals::QuitWithoutAsking(); });
}

void App::retryFailedWrites(bool on)
{
    if (!on) {
        m_retryTimer.reset();
        return;
    }
    if (m_retryTimer)
        return;
    m_retryTimer = std::make_unique<QTimer>();
    m_retryTimer->setInterval(std::chrono::minutes(1));
    connect(m_retryTimer.get(), &QTimer::timeout, this, [] { BackgroundWrites::retryFailed(); });
    m_retryTimer->start();
}

void App::Event_Open()
{
    Globals::CreateAppDataDirectories();
    Globals::CreateConfigFile();
    Globals::CacheFontNames();

    Globals::InitialNetworkRequestsDone = false;
    Globals::StartupUsageCheckDone = false;
    Globals::HttpsEnabled = false;
    Globals::HTTPSCheckRetries = 0;
    Globals::AppValidationDone = false;

    // What the About window's open step gives every window, without building the About window (or any other
    // hidden one) before it is asked for: the main window gets them now, each other window as it is built.
    Globals::SetDefaultFonts();
    Globals::RefreshTheme(Globals::CurrentTheme);
    MainWin::instance().VersionLabel->setText(u"UB "_s + Version::Text);

    Globals::WindowsRefresh();

    // Globals.CR, LF and CRLF are constants: nothing to set.

    Globals::TrimRefresh = false;
    Globals::DebugWindowOpen = false;
}

void App::Event_EnableMenuItems()
{
    for (const char* name : {"AboutMenu", "NewChatMenu", "PreferencesMenu", "SaveChatMenu", "CheckUpdatesMenu",
                             "LoadChat", "ViewDebugTools", "ViewConversations", "PrintMenu"}) {
        if (QAction* item = m_menu->item(QString::fromLatin1(name)))
            item->setEnabled(true);
    }
}

namespace Globals {

void WindowsRefresh()
{
    // A window not built yet has nothing to redraw. update() and repaint() do nothing for a hidden window, so
    // this never shows one.
    QList<OrvaneWindow*> windows;
    for (OrvaneWindow* w :
         {static_cast<OrvaneWindow*>(AboutWindow::existing()),
          static_cast<OrvaneWindow*>(PreferencesWindow::existing()),
          static_cast<OrvaneWindow*>(NewConversationDialog::existing()),
          static_cast<OrvaneWindow*>(SecretSettings::existing()), static_cast<OrvaneWindow*>(DebugTools::existing()),
          static_cast<OrvaneWindow*>(ImageGenerateWin::existing())}) {
        if (w)
            windows.append(w);
    }
    for (OrvaneWindow* w : windows)
        w->update();
    for (OrvaneWindow* w : windows)
        w->repaint();
}

} // namespace Globals
