#include "OrvaneTest.h"

#include "app/App.h"
#include "state/Globals.h"
#include "app/MainGlobals.h"
#include "app/MainWin.h"
#include "platform/Files.h"
#include "platform/ServiceEndpoints.h"
#include "platform/widgets/Pictures.h"
#include "service/AboutWindow.h"
#include "platform/ModeTimer.h"
#include "platform/widgets/Window.h"
#include "state/Version.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList windowNames()
{
    QStringList names;
    for (OrvaneWindow* w : WindowRegistry::all())
        names.append(w->objectName());
    return names;
}

void startUp()
{
    MainWin::instance();
    App::instance().Event_Open();
}

class StartupTest : public OrvaneTest {};

} // namespace

// A first start: the data folders and the config file exist, every secondary window exists hidden, in
// the order the open steps name them, and the two version texts are set.
TEST_F(StartupTest, FirstStartCreatesFilesAndHiddenWindowsInOrder)
{
    startUp();

    const QString data = prefsFolder() + u"/OVX Data"_s;
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_TRUE(QFileInfo(data + u"/Temp Data"_s).isDir());
    EXPECT_TRUE(QFileInfo(data + u"/config"_s).isFile());

    // The main window's open step names the settings window (the first load) and the two conversation
    // windows (the charset's fonts) before the application's open step names the rest.
    const QStringList expected{
        u"MainWin"_s,        u"PreferencesWindow"_s,     u"Conversations"_s, u"ConversationWindow"_s,
        u"AboutWindow"_s,    u"NewConversationDialog"_s, u"UpdateWindow"_s,  u"ServerMessageWindow"_s,
        u"SecretSettings"_s, u"ImageGenerateWin"_s,      u"DebugTools"_s,
    };
    EXPECT_EQ(windowNames(), expected);
    for (OrvaneWindow* w : WindowRegistry::all()) {
        SCOPED_TRACE(qPrintable(w->objectName()));
        EXPECT_EQ(w->isVisible(), w == MainWin::existing());
    }

    EXPECT_EQ(MainWin::instance().VersionLabel->text(), u"UB "_s + Version::Text);
    EXPECT_EQ(AboutWindow::instance().AboutVersionLabel->text(), u"UB v"_s + Version::Text);
    EXPECT_TRUE(App::instance().AppInitialised);
    EXPECT_TRUE(Globals::FontCacheReady);
    EXPECT_FALSE(Globals::CachedFontNames.isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The open step clears the start-up flags whatever they held.
TEST_F(StartupTest, OpenStepClearsTheStartupFlags)
{
    Globals::InitialNetworkRequestsDone = Globals::StartupUsageCheckDone = Globals::HttpsEnabled = true;
    Globals::AppValidationDone = Globals::TrimRefresh = Globals::DebugWindowOpen = true;
    Globals::HTTPSCheckRetries = 3;
    startUp();
    EXPECT_FALSE(Globals::InitialNetworkRequestsDone);
    EXPECT_FALSE(Globals::StartupUsageCheckDone);
    EXPECT_FALSE(Globals::HttpsEnabled);
    EXPECT_FALSE(Globals::AppValidationDone);
    EXPECT_FALSE(Globals::TrimRefresh);
    EXPECT_FALSE(Globals::DebugWindowOpen);
    EXPECT_EQ(Globals::HTTPSCheckRetries, 0);
}

// Redrawing the secondary windows never shows a hidden one and keeps a shown one shown.
TEST_F(StartupTest, WindowsRefreshNeverShowsAWindow)
{
    startUp();
    AboutWindow::instance().show();
    Globals::WindowsRefresh();
    for (OrvaneWindow* w : WindowRegistry::all()) {
        SCOPED_TRACE(qPrintable(w->objectName()));
        EXPECT_EQ(w->isVisible(), w == MainWin::existing() || w == AboutWindow::existing());
    }
}

// The main window's two one-shot timers are armed as it is created; the other timers wait, off.
TEST_F(StartupTest, MainWindowArmsOnlyItsOneShotTimers)
{
    MainWin& w = MainWin::instance();
    struct Case {
        const char* name;
        ModeTimer* timer;
        ModeTimer::Mode mode;
        int period;
    };
    const Case cases[] = {
        {"UpdateCheckTimer", w.UpdateCheckTimer, ModeTimer::Once, 100},
        {"StartupTimer", w.StartupTimer, ModeTimer::Once, 1000},
        {"HTTPSTimer", w.HTTPSTimer, ModeTimer::Off, 50},
        {"DateCheckTimer", w.DateCheckTimer, ModeTimer::Off, 50},
        {"RequestCheck", w.RequestCheck, ModeTimer::Off, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.timer->mode(), c.mode);
        EXPECT_EQ(c.timer->period(), c.period);
        EXPECT_EQ(c.timer->remainingTime() >= 0, c.mode != ModeTimer::Off);
    }
}

// Every picture loads once, at its size, and comes back as the same picture; only the dark logo is opaque.
TEST(PicturesTest, LoadOnceAtTheirSizes)
{
    struct Case {
        const char* name;
        QPixmap (*accessor)();
        int size;
        bool transparent;
    };
    const Case cases[] = {
        {"OrvaneLogo", Pictures::OrvaneLogo, 32, true},
        {"OrvaneLogoDark", Pictures::OrvaneLogoDark, 32, false},
        {"messagesIcon", Pictures::messagesIcon, 22, true},
        {"imageIcon", Pictures::imageIcon, 22, true},
        {"lock", Pictures::lock, 16, true},
        {"Sumbrel", Pictures::Sumbrel, 32, true},
        {"Pliskit", Pictures::Pliskit, 32, true},
        {"download", Pictures::download, 20, true},
        {"indicatorgreen", Pictures::indicatorgreen, 16, true},
        {"indicatorred", Pictures::indicatorred, 16, true},
        {"indicatororange", Pictures::indicatororange, 16, true},
        {"GraphLow", Pictures::GraphLow, 22, true},
        {"GraphMid", Pictures::GraphMid, 22, true},
        {"GraphHigh", Pictures::GraphHigh, 22, true},
        {"Brackwell2026128", Pictures::Brackwell2026128, 128, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPixmap first = c.accessor();
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(first.size(), QSize(c.size, c.size));
        EXPECT_EQ(first.hasAlphaChannel(), c.transparent);
        EXPECT_EQ(c.accessor().cacheKey(), first.cacheKey());
    }
}

// The program shows what it can't use in the services file in one box, when it first needs an address.
TEST_F(StartupTest, UnusableServiceAddressesAreShownInABox)
{
    const QString path = ServiceEndpoints::settingsFilePath();
    ASSERT_EQ(Files::writeAtomically(path, "chatProxy=ftp://proxy.example.test/\ncolour=blue\n"), QString());
    EXPECT_EQ(takeMessages(), QStringList());
    EXPECT_EQ(ServiceEndpoints::chatProxy(), ServiceEndpoints::defaults().chatProxy);
    EXPECT_EQ(takeMessages(), QStringList{u"Some service addresses in \""_s + path + u"\" could not be used:\r\r"_s +
                                          u"line 1: \"ftp://proxy.example.test/\" is not an http or https address\r"_s +
                                          u"line 2: unknown key \"colour\""_s});
}
