#include "SettingsTestSupport.h"

#include "FakeKeychain.h"
#include "app/Menu.h"
#include "appearance/AppearanceGlobals.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Keyboard.h"
#include "platform/ModeTimer.h"
#include "settings/SecretSettings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class SecretSettingsTest : public SettingsTest {
protected:
    void started()
    {
        start();
        MainWin::instance().StartupTimer_Action();
    }
    // The press on the main window's footer.
    SecretSettings& clickFooter()
    {
        QTest::mouseClick(MainWin::instance().LowerCopyright, Qt::LeftButton);
        return SecretSettings::instance();
    }
    void saveSecrets()
    {
        QTest::mouseClick(SecretSettings::instance().SaveSecrets, Qt::LeftButton);
        drainEvents();
    }
    PreferencesWindow& openSettings()
    {
        Menu::Dispatch(u"PreferencesMenu"_s, &MainWin::instance());
        return PreferencesWindow::instance();
    }
    // The window's own background as drawn.
    static QColor background(SecretSettings& w) { return w.content()->grab().toImage().pixelColor(2, 2); }
};

// The window as it opens: its texts, frames and fonts, and Save as the default button.
TEST_F(SecretSettingsTest, FormAsItOpens)
{
    started();
    SecretSettings& w = clickFooter();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), u"Secret Settings!"_s);
    EXPECT_EQ(w.contentSize(), QSize(284, 138));
    EXPECT_EQ(w.GroupBox1->title(), u"Secret Settings"_s);
    EXPECT_EQ(w.GroupBox1->geometry(), QRect(20, 14, 244, 71));
    EXPECT_EQ(w.StaticText1->text(), u"No more secrets for the moment.."_s);
    EXPECT_EQ(QRect(w.StaticText1->mapTo(w.content(), QPoint()), w.StaticText1->size()), QRect(28, 34, 236, 22));
    EXPECT_EQ(w.SaveSecrets->geometry(), QRect(195, 97, 69, 20));
    EXPECT_EQ(w.Cancel->geometry(), QRect(114, 97, 69, 20));
    EXPECT_TRUE(w.SaveSecrets->isDefault());
    EXPECT_EQ(w.SaveSecrets->font().family(), u"System"_s);
    EXPECT_EQ(w.Cancel->font().family(), u"System"_s);
    EXPECT_EQ(w.Cancel->font().pixelSize(), 12);
}

// Its Save stores exactly the settings in force, whatever the settings window holds: right after the
// start-up step, after a Settings Cancel (the window comes back from its form), after Ctrl+W in a token
// field, after a Settings Save, and with a custom model in force. Before the start-up step it stores nothing.
TEST_F(SecretSettingsTest, SaveLeavesEverySettingAsItWas)
{
    const QByteArray file = readFile(QString::fromUtf8(ORVANE_TEST_DATA "/saved.golden"));
    writePrefs(file);
    start();
    clickFooter();
    saveSecrets();
    EXPECT_EQ(prefsBytes(), file) << "before the start-up step";
    EXPECT_EQ(SecretSettings::existing(), nullptr);
    EXPECT_EQ(keychain->calls, QStringList{u"read apiKey"_s});

    MainWin::instance().StartupTimer_Action();
    const QStringList inForce = settingsNow();
    const struct {
        const char* name;
        std::function<void()> before;
    } cases[] = {
        {"right after start", [] {}},
        {"after a Settings Cancel", [this] { QTest::mouseClick(openSettings().preferencesCancel, Qt::LeftButton); }},
        {"after Ctrl+W in a token field",
         [this] {
             PreferencesWindow& w = openSettings();
             w.TokensValue->setText(u"1"_s);
             Keyboard::setNowForTests(Qt::ControlModifier);
             QTest::keyClick(w.TokensValue, Qt::Key_W, Qt::ControlModifier);
             Keyboard::setNowForTests(Qt::NoModifier);
         }},
        {"after a Settings Save", [this] { QTest::mouseClick(openSettings().preferencesSave, Qt::LeftButton); }},
        {"after edits hidden by Ctrl+W",
         [this] {
             PreferencesWindow& w = openSettings();
             w.ThemeDropDown->setCurrentIndex(w.ThemeDropDown->findText(u"Blue Steel"_s));
             w.LangMenu->setCurrentIndex(w.LangMenu->findText(u"English"_s));
             w.UserEmailInput->setText(u"typed@example.org"_s);
             Keyboard::setNowForTests(Qt::ControlModifier);
             QTest::keyClick(w.UserEmailInput, Qt::Key_W, Qt::ControlModifier);
             Keyboard::setNowForTests(Qt::NoModifier);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        drainEvents();
        clickFooter();
        saveSecrets();
        EXPECT_EQ(prefsBytes(), file);
        EXPECT_EQ(settingsNow(), inForce);
        EXPECT_EQ(SecretSettings::existing(), nullptr);
        EXPECT_TRUE(messages.isEmpty());
    }
}

// On a first start the defaults in force survive a Save of this window and a restart.
TEST_F(SecretSettingsTest, SaveAfterAFirstStartKeepsTheDefaults)
{
    started();
    const QStringList inForce = settingsNow();
    QTest::mouseClick(openSettings().preferencesCancel, Qt::LeftButton);
    drainEvents();
    clickFooter();
    saveSecrets();
    restart();
    MainWin::instance().StartupTimer_Action();
    EXPECT_EQ(settingsNow(), inForce);
}

// Like the Settings window's Save it turns TLS off, hides the lock and starts the probe again; without the
// preferences file it says so, creates none, and closes all the same.
TEST_F(SecretSettingsTest, SaveWithoutThePreferencesFile)
{
    started();
    Globals::HttpsEnabled = true;
    MainWin::instance().HttpsStatusIndicator->show();
    ASSERT_TRUE(QFile::remove(prefsPath()));
    clickFooter();
    saveSecrets();
    EXPECT_EQ(takeMessages(), QStringList{u"Preference file not found. Please restart the application."_s});
    EXPECT_FALSE(QFile::exists(prefsPath()));
    EXPECT_EQ(SecretSettings::existing(), nullptr);
    EXPECT_FALSE(Globals::HttpsEnabled);
    EXPECT_TRUE(MainWin::instance().HttpsStatusIndicator->isHidden());
    EXPECT_EQ(MainWin::instance().HTTPSTimer->mode(), ModeTimer::Repeating);
}

// Cancel and Ctrl+W (held with the key) close it without storing; "w" alone does nothing.
TEST_F(SecretSettingsTest, CancelAndCtrlWClose)
{
    started();
    const QByteArray before = prefsBytes();
    QTest::mouseClick(clickFooter().Cancel, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(SecretSettings::existing(), nullptr);

    SecretSettings& w = clickFooter();
    QTest::keyClick(&w, Qt::Key_W);
    EXPECT_TRUE(w.isVisible());
    QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier);
    drainEvents();
    EXPECT_EQ(SecretSettings::existing(), nullptr);
    EXPECT_EQ(prefsBytes(), before);
}

// Two clicks leave one window; the saved theme's colour is there on every new one.
TEST_F(SecretSettingsTest, OneWindowInTheSavedTheme)
{
    writePrefs("currentTheme\nBlue Steel\n");
    started();
    SecretSettings& w = clickFooter();
    EXPECT_EQ(&clickFooter(), &w);
    EXPECT_EQ(background(w), QColor(153, 153, 204));
    QTest::mouseClick(w.Cancel, Qt::LeftButton);
    drainEvents();
    SecretSettings& again = clickFooter();
    EXPECT_NE(SecretSettings::existing(), nullptr);
    EXPECT_EQ(background(again), QColor(153, 153, 204));
    EXPECT_EQ(again.StaticText1->palette().color(QPalette::WindowText), QColor(0, 0, 0));

    Globals::RefreshTheme(u"Dark"_s);
    EXPECT_EQ(background(again), QColor(0, 0, 0));
    Globals::RefreshTheme(u"Default"_s);
    EXPECT_NE(background(again), QColor(0, 0, 0));
    EXPECT_FALSE(again.content()->autoFillBackground());
}
