#include "SettingsTestSupport.h"

#include "FakeKeychain.h"
#include "app/Menu.h"
#include "chat/ChatGlobals.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingsGlobals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

// A new window: first page, trimming on, Return sends, no speech, Force POST off and disabled, the
// temperature pair hidden, the key masked, and the form's texts and rows.
TEST_F(SettingsTest, NewWindowShowsTheFormsState)
{
    PreferencesWindow& w = PreferencesWindow::instance();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), u"Settings"_s);
    EXPECT_EQ(w.contentSize(), QSize(288, 320));
    EXPECT_EQ(w.PrefTabs->currentIndex(), 0);
    EXPECT_EQ(w.PrefTabs->count(), 4);
    EXPECT_EQ(w.PrefTabs->tabText(3), u"Misc."_s);
    EXPECT_TRUE(w.TrimConvoRadio->isChecked());
    EXPECT_FALSE(w.ShortConvoRadio->isChecked());
    EXPECT_TRUE(w.EnterSendsCheck->isChecked());
    EXPECT_FALSE(w.SpeakResponsesCheckbox->isChecked());
    EXPECT_FALSE(w.OverridePOSTCheckbox->isChecked());
    EXPECT_FALSE(w.OverridePOSTCheckbox->isEnabled());
    EXPECT_TRUE(w.TempLabel->isHidden());
    EXPECT_TRUE(w.TempValue->isHidden());
    EXPECT_EQ(w.APIKeyInput->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.TokensValue->text(), u"1000"_s);
    EXPECT_EQ(w.ContextTokensValue->text(), u"4096"_s);
    EXPECT_EQ(w.FontSizeInput->text(), u"10"_s);
    EXPECT_EQ(w.aiModelInput->currentText(), u"ChatGPT 3.5 Turbo"_s);
    EXPECT_EQ(w.CharsetMenu->count(), 4);
    EXPECT_EQ(w.CharsetMenu->currentText(), u"Western"_s);
    EXPECT_EQ(w.LangMenu->currentText(), u"English"_s);
}

// Frames are window coordinates whichever page a control sits on, and only the chosen page shows.
TEST_F(SettingsTest, ControlsSitAtTheirFramesOnTheirPage)
{
    PreferencesWindow& w = PreferencesWindow::instance();
    w.show();
    struct Case {
        QWidget* control;
        QRect frame;
        int page;
    };
    const Case cases[] = {
        {w.ThemeDropDown, {20, 54, 155, 20}, 0},     {w.FontSizeInput, {188, 130, 80, 22}, 0},
        {w.TempValue, {251, 30, 29, 18}, 1},         {w.ContextTokensValue, {229, 241, 38, 18}, 1},
        {w.APIKeyInput, {135, 149, 134, 16}, 2},     {w.StaticText5, {4, 103, 121, 20}, 2},
        {w.BevelButton2, {247, 188, 20, 20}, 3},     {w.PushButton1, {19, 226, 173, 20}, 3},
        {w.preferencesSave, {206, 289, 69, 20}, -1}, {w.PrefTabs, {-1, 3, 290, 276}, -1},
    };
    for (int page = 0; page < 4; ++page) {
        w.PrefTabs->setCurrentIndex(page);
        for (const auto& c : cases) {
            SCOPED_TRACE(qPrintable(c.control->objectName()));
            EXPECT_EQ(QRect(c.control->mapTo(w.content(), QPoint()), c.control->size()), c.frame);
            if (c.control != w.TempValue) {
                EXPECT_EQ(c.control->isVisibleTo(&w), c.page < 0 || c.page == page);
            }
        }
    }
}

// Return pushes Save and Escape pushes Cancel, from any field.
TEST_F(SettingsTest, ReturnAndEscapePushTheWindowsButtons)
{
    PreferencesWindow& w = PreferencesWindow::instance();
    w.show();
    QSignalSpy saves(w.preferencesSave, &QPushButton::clicked);
    QSignalSpy cancels(w.preferencesCancel, &QPushButton::clicked);
    w.PrefTabs->setCurrentIndex(2);
    w.customHttpsEndpoint->setFocus();
    QTest::keyClick(w.customHttpsEndpoint, Qt::Key_Return);
    EXPECT_EQ(saves.count(), 1);
    // Saved before start-up made the file.
    EXPECT_EQ(takeMessages(), QStringList{u"Preference file not found. Please restart the application."_s});
    QTest::keyClick(w.customHttpsEndpoint, Qt::Key_Escape);
    EXPECT_EQ(cancels.count(), 1);
}

// A window made again after start-up (the last one was closed) is filled from the settings at once, so
// the next chat uses the saved model rather than the form's placeholder.
TEST_F(SettingsTest, WindowMadeAgainCarriesTheSettings)
{
    start();
    Globals::AppValidationDone = true;
    Globals::CurrentAiModel = u"gpt-5.1"_s;
    Globals::MaxTokens = 3000;
    Globals::InitialisePrefsWin();
    PreferencesWindow::instance().close();
    drainEvents();
    ASSERT_EQ(PreferencesWindow::existing(), nullptr);
    EXPECT_EQ(Globals::EffectiveChatModel(), u"gpt-5.1"_s);
    EXPECT_EQ(PreferencesWindow::instance().TokensValue->text(), u"3000"_s);
}

// One second after the main window opens, the settings window gets the saved settings and Settings opens it.
TEST_F(SettingsTest, StartupStepFillsTheWindowAndReleasesSettings)
{
    writePrefs("proxyServer\nhttp://my.proxy\nuserEmail\nme@example.org\naiModel\nChatGPT 5\n"
               "userHttpsEndpoint\nhttps://chat.example\nfontSize\n14\ninitialPrompt\nMorbo\n");
    keychain->entries.insert(u"apiKey"_s, u"sk-stored"_s);
    start();
    PreferencesWindow& w = PreferencesWindow::instance();
    Menu::Dispatch(u"PreferencesMenu"_s, &MainWin::instance());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.UserEmailInput->text(), QString());

    MainWin::instance().StartupTimer_Action();
    EXPECT_TRUE(Globals::AppValidationDone);
    EXPECT_EQ(Globals::CurrentHiddenProxyServer, u"http://my.proxy"_s);
    EXPECT_EQ(w.proxyServerInput->text(), u"http://my.proxy"_s);
    EXPECT_EQ(w.UserEmailInput->text(), u"me@example.org"_s);
    EXPECT_EQ(w.APIKeyInput->text(), u"sk-stored"_s);
    EXPECT_EQ(w.customHttpsEndpoint->text(), u"https://chat.example"_s);
    EXPECT_EQ(w.FontSizeInput->text(), u"14"_s);
    EXPECT_EQ(Globals::CurrentHiddenUserEmail, u"me@example.org"_s);

    Menu::Dispatch(u"PreferencesMenu"_s, &MainWin::instance());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.aiModelInput->currentText(), u"ChatGPT 5"_s);
    EXPECT_EQ(w.PersonalityMenu->currentText(), u"Morbo"_s);
}
