#include "DesktopFakes.h"
#include "OrvaneTest.h"
#include "QuietMainWin.h"
#include "WindowLooks.h"

#include "app/App.h"
#include "state/Globals.h"
#include "app/MainGlobals.h"
#include "app/MainWin.h"
#include "platform/BackgroundWrites.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "imagegen/core/Allowance.h"
#include "platform/ServiceEndpoints.h"
#include "platform/widgets/Pictures.h"
#include "service/AboutWindow.h"
#include "conversations/ConversationWindow.h"
#include "conversations/Conversations.h"
#include "conversations/NewConversationDialog.h"
#include "imagegen/ImageGenerateWin.h"
#include "service/DebugTools.h"
#include "service/ServerMessageWindow.h"
#include "service/ServiceGlobals.h"
#include "service/UpdateWindow.h"
#include "settings/Preferences.h"
#include "settings/PreferencesWindow.h"
#include "settings/SecretSettings.h"
#include "settings/core/DataFolders.h"
#include "settings/core/PreferencesFile.h"
#include "service/core/AllowanceReset.h"
#include "imagegen/ImageGlobals.h"
#include "usage/UsageGlobals.h"
#include "platform/ModeTimer.h"
#include "platform/widgets/Window.h"
#include "state/Version.h"

#include <QDir>
#include <QFileInfo>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>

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

// First start, the month's renewal of the allowance, a Settings Save, Debug Tools' allowance reset and a web
// page opened through its redirect page never wait for the disk on the window's thread (a flush can take
// seconds): every flush is the writer thread's, and a read meanwhile sees what is on its way there.
TEST_F(StartupTest, TheWindowsThreadNeverWaitsForAFlush)
{
    ScopedClock clock{QDateTime(QDate(2026, 4, 15), QTime(12, 0))};
    const std::thread::id windowThread = std::this_thread::get_id();
    std::atomic<int> onWindowThread{0};
    std::atomic<int> onWriter{0};
    // Slowed as a busy disk would: whatever waited for it here would wait long.
    Files::ScopedFlushHook hook([&] {
        ++(std::this_thread::get_id() == windowThread ? onWindowThread : onWriter);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    BackgroundWrites::holdForTests(true);
    // The start-up chain's requests are held: none is this test's business.
    quietMainWin();
    App::instance().Event_Open();
    Globals::ServerDate = u"20260415"_s;
    Globals::UpdateRecordedDate();
    EXPECT_EQ(Globals::ImageGenMaxTokens, 24);
    EXPECT_EQ(Globals::GetImageGenTokens(), 24);

    PreferencesWindow& settingsWindow = PreferencesWindow::instance();
    settingsWindow.UserEmailInput->setText(u"someone@example.org"_s);
    settingsWindow.preferencesSave_Action();
    // Still on its way: a read sees it all the same.
    EXPECT_TRUE(BackgroundWrites::pending(settings::preferencesFilePath()));
    const settings::ReadResult read = settings::readPreferencesFile();
    const settings::PrefPair* email = settings::findPair(read.pairs, settings::Key::UserEmail);
    ASSERT_TRUE(email);
    EXPECT_EQ(email->value, u"someone@example.org"_s);

    RecordingOpener opener;
    DebugTools& tools = DebugTools::instance();
    tools.TokenPassword->setText(u"rusty kettle"_s);
    tools.PushButton1_Action();
    Globals::OpenUrl(u"https://example.org/"_s, u"OrvaneUpdate.html"_s);
    // Told, and opened, once on disk.
    drainEvents();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(opener.opened.isEmpty());

    BackgroundWrites::holdForTests(false);
    BackgroundWrites::settle();
    drainEvents();
    EXPECT_EQ(takeMessages(), QStringList{u"Image generation tokens have been reset to 24"_s});
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened.constFirst().endsWith(u"/OrvaneUpdate.html"_s));
    EXPECT_EQ(onWindowThread.load(), 0);
    EXPECT_GE(onWriter.load(), 2);
    EXPECT_TRUE(readFile(settings::preferencesFilePath()).contains("\nsomeone@example.org\n"));
    EXPECT_EQ(Files::typeCode(settings::preferencesFilePath()), "pref");
    const QStringList config = QString::fromUtf8(readFile(DataFolders::configFile())).split(u'\n');
    EXPECT_EQ(config.value(imagegen::QUOTA_LINE - 1), imagegen::quotaLine(24, u"04"_s));
    EXPECT_EQ(Files::creatorCode(DataFolders::configFile()), "BRWK");
    PreferencesWindow::existing()->close();
}

// A first start: the data folders and the config file exist, only the main window is built (also after the
// settings' start-up step), and the two version texts are set.
TEST_F(StartupTest, FirstStartCreatesFilesAndOnlyTheWindowsItNeeds)
{
    startUp();
    BackgroundWrites::settle(); // the files are written behind the window

    const QString data = prefsFolder() + u"/OVX Data"_s;
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_TRUE(QFileInfo(data + u"/Temp Data"_s).isDir());
    EXPECT_TRUE(QFileInfo(data + u"/config"_s).isFile());

    EXPECT_EQ(windowNames(), QStringList{u"MainWin"_s});
    EXPECT_TRUE(MainWin::instance().isVisible());
    // The settings' one-second step builds none either: the settings window fills itself when it is shown.
    MainWin::instance().StartupTimer_Action();
    EXPECT_EQ(windowNames(), QStringList{u"MainWin"_s});

    EXPECT_EQ(MainWin::instance().VersionLabel->text(), u"UB "_s + Version::Text);
    EXPECT_EQ(AboutWindow::instance().AboutVersionLabel->text(), u"UB v"_s + Version::Text);
    EXPECT_TRUE(App::instance().AppInitialised);
    EXPECT_TRUE(Globals::FontCacheReady);
    EXPECT_FALSE(Globals::CachedFontNames.isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// A hidden window is built when it is first asked for, and then shows exactly what it showed when start-up
// built every window: the fonts, the saved theme, the charset's font, the language's captions, the images
// left, the settings window's menus and token fields, all filled in while it didn't exist.
TEST_F(StartupTest, AWindowBuiltLaterShowsWhatStartupFilledIn)
{
    settings::PrefPairs pairs = settings::newFilePairs();
    for (auto& [key, value] : pairs) {
        if (key == settings::Key::CurrentTheme)
            value = u"Dark"_s;
        else if (key == settings::Key::Language)
            value = u"Slovenian"_s;
        else if (key == settings::Key::FontSize)
            value = u"14"_s;
        else if (key == settings::Key::ContextMaxTokens)
            value = u"50000"_s; // over the limit: start-up writes the limit into the settings window's field
    }
    pairs.push_back({settings::Key::Charset, u"Japanese"_s});
    ASSERT_TRUE(Files::writeAtomically(settings::preferencesFilePath(), settings::formatPreferences(pairs)).isEmpty());

    const auto restart = [] {
        WindowRegistry::destroyAll();
        drainEvents();
        Globals::ResetForTests();
        settings::resetForTests();
        App::instance().AppInitialised = false;
    };
    const struct {
        const char* name;
        std::function<OrvaneWindow&()> name_;
    } windows[] = {
        {"PreferencesWindow", [] { return std::ref<OrvaneWindow>(PreferencesWindow::instance()); }},
        {"AboutWindow", [] { return std::ref<OrvaneWindow>(AboutWindow::instance()); }},
        {"Conversations", [] { return std::ref<OrvaneWindow>(Conversations::instance()); }},
        {"ConversationWindow", [] { return std::ref<OrvaneWindow>(ConversationWindow::instance()); }},
        {"ImageGenerateWin", [] { return std::ref<OrvaneWindow>(ImageGenerateWin::instance()); }},
        {"DebugTools", [] { return std::ref<OrvaneWindow>(DebugTools::instance()); }},
        {"SecretSettings", [] { return std::ref<OrvaneWindow>(SecretSettings::instance()); }},
        {"NewConversationDialog", [] { return std::ref<OrvaneWindow>(NewConversationDialog::instance()); }},
        {"UpdateWindow", [] { return std::ref<OrvaneWindow>(UpdateWindow::instance()); }},
        {"ServerMessageWindow", [] { return std::ref<OrvaneWindow>(ServerMessageWindow::instance()); }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        // As start-up used to go: the main window's first load of the settings, then every window built
        // hidden, then the application's open step and the settings' one-second step.
        restart();
        MainWin::instance();
        w.name_();
        App::instance().Event_Open();
        MainWin::instance().StartupTimer_Action();
        QStringList builtAtStart = looks(w.name_());
        // One figure is read as the window opens: built later, the debug window shows the reply limit in force
        // instead of the 0 it kept from before the settings' one-second step.
        for (QString& line : builtAtStart) {
            if (line.startsWith(u"DebugMaxTokens "_s) && line.endsWith(u"text:0"_s))
                line = line.chopped(1) + u"4096"_s;
        }

        restart();
        startUp();
        EXPECT_EQ(windowNames(), QStringList{u"MainWin"_s});
        MainWin::instance().StartupTimer_Action();
        EXPECT_EQ(looks(w.name_()), builtAtStart);
    }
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

// Settings and data files planted as FIFOs, which a reader would wait on for ever: the program starts, each
// reader takes its defaults at once, and what can't be read is said as for a damaged file.
TEST_F(StartupTest, FifosInPlaceOfTheFilesNeverHoldUpTheStart)
{
    const QString data = prefsFolder() + u"/OVX Data"_s;
    ASSERT_EQ(Files::makePrivateFolder(data), QString());
    const QString fifos[] = {
        settings::preferencesFilePath(),
        ServiceEndpoints::settingsFilePath(),
        allowancereset::settingsFilePath(),
        DataFolders::configFile(),
        usage::usageFilePath(),
        data + u"/usage-alerts"_s,
    };
    for (const QString& path : fifos)
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();

    startUp();
    MainWin& main = MainWin::instance();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(ServiceEndpoints::chatProxy(), ServiceEndpoints::defaults().chatProxy);
    EXPECT_EQ(Globals::GetImageGenTokens(), 0);
    Globals::UpdateRecordedDate();
    Globals::UpdateUsageIndicator();
    EXPECT_FALSE(Globals::UsageAlertAlreadyRecorded(u"Moderate"_s));
    EXPECT_EQ(allowancereset::resetPassword(), QString());
    EXPECT_EQ(Globals::FontSize, u"10"_s);
    EXPECT_EQ(takeMessages(),
              (QStringList{u"The preferences file could not be read: it is not a regular file. The default settings "
                           "are used until it can be read again."_s,
                           u"Some service addresses in \""_s + ServiceEndpoints::settingsFilePath() +
                               u"\" could not be used:\r\rThe file could not be read: it is not a regular file."_s}));
    // Still FIFOs: nothing was written in their place.
    for (const QString& path : fifos) {
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)) << path.toStdString();
    }
}
