/*
 * Checks the settings defaults step and the filling of the preferences window, driven through the
 * Globals functions and read back from the PreferencesWindow singleton. Each test starts a run
 * with the SettingsTest fixture's start(), then usually sets AppValidationDone to stand for the
 * one-second start-up step having run. The table test restarts for each case, fills the window,
 * changes one setting and runs SetDefaultPrefs, then checks both the setting and the control. The
 * other tests count Qt signals with QSignalSpy to show that refilling the window fires no change
 * handlers and adds no font rows.
 */
#include "SettingsTestSupport.h"

#include "settings/PreferencesWindow.h"
#include "settings/SettingsGlobals.h"
#include "platform/ServicePaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>

#include <functional>

using namespace Qt::Literals::StringLiterals;

class SettingsDefaultsTest : public SettingsTest {
protected:
    // Looked up on every call rather than kept, because restart() destroys all windows and a
    // reference held across it would dangle.
    PreferencesWindow& window() { return PreferencesWindow::instance(); }
    // The state after the preferences were read and the start-up step ran.
    void started()
    {
        start();
        // SetDefaultPrefs acts only once this flag is set, as the first test shows, so tests that
        // need the defaults applied go through this helper instead of start().
        Globals::AppValidationDone = true;
    }
};

// Before the one-second start-up step nothing is touched, neither the settings nor the window.
TEST_F(SettingsDefaultsTest, DoesNothingBeforeTheStartupStep)
{
    // Only start(), with AppValidationDone left false, so SetDefaultPrefs is expected to do
    // nothing.
    start();
    Globals::UseEnterAsSend = u"x"_s;
    Globals::SetDefaultPrefs();
    EXPECT_EQ(Globals::UseEnterAsSend, u"x"_s);
    EXPECT_EQ(Globals::Temperature, QString());
    EXPECT_EQ(Globals::CurrentHiddenUserEmail, QString());
    EXPECT_EQ(Globals::ProxyImageGeneration, QString());
    // The window still shows its own initial texts ("1000", empty, "10"), not the defaults 12 or
    // 0.2 that the step would write.
    EXPECT_EQ(window().TokensValue->text(), u"1000"_s);
    EXPECT_EQ(window().TempValue->text(), QString());
    EXPECT_EQ(window().FontSizeInput->text(), u"10"_s);
}

// Empty or unknown settings get their defaults; known ones reach the controls as they are.
TEST_F(SettingsDefaultsTest, NormalisesSettingsAndFillsTheWindow)
{
    // Each case changes a few settings in set, and check then reads both the normalised settings
    // and the window's controls.
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<void(PreferencesWindow&)> check;
    };
    using namespace Globals;
    const Case cases[] = {
        {"enter sends empty", [] { UseEnterAsSend = u""_s; },
         [](PreferencesWindow& w) {
             EXPECT_EQ(UseEnterAsSend, u"True"_s);
             EXPECT_TRUE(w.EnterSendsCheck->isChecked());
         }},
        {"enter sends other", [] { UseEnterAsSend = u"x"_s; },
         [](PreferencesWindow&) { EXPECT_EQ(UseEnterAsSend, u"True"_s); }},
        {"enter sends lower case", [] { UseEnterAsSend = u"true"_s; },
         [](PreferencesWindow& w) {
             // Matching ignores case: "true" ticks the box but is not rewritten to "True", unlike
             // the empty and "x" values above.
             EXPECT_EQ(UseEnterAsSend, u"true"_s);
             EXPECT_TRUE(w.EnterSendsCheck->isChecked());
         }},
        {"enter sends off", [] { UseEnterAsSend = u"FALSE"_s; },
         [](PreferencesWindow& w) { EXPECT_FALSE(w.EnterSendsCheck->isChecked()); }},
        {"speech empty", [] { EnableSpeakResponse = u""_s; },
         [](PreferencesWindow& w) {
             EXPECT_EQ(EnableSpeakResponse, u"False"_s);
             EXPECT_FALSE(w.SpeakResponsesCheckbox->isChecked());
         }},
        {"speech on", [] { EnableSpeakResponse = u"TRUE"_s; },
         [](PreferencesWindow& w) { EXPECT_TRUE(w.SpeakResponsesCheckbox->isChecked()); }},
        {"trim empty", [] { TrimConversation = u""_s; },
         [](PreferencesWindow& w) {
             EXPECT_EQ(TrimConversation, u"True"_s);
             EXPECT_TRUE(w.TrimConvoRadio->isChecked());
         }},
        {"shorter conversations", [] { TrimConversation = u"False"_s; },
         [](PreferencesWindow& w) {
             EXPECT_TRUE(w.ShortConvoRadio->isChecked());
             EXPECT_FALSE(w.TrimConvoRadio->isChecked());
         }},
        {"temperature empty", [] { Temperature = u""_s; },
         [](PreferencesWindow& w) {
             EXPECT_EQ(Temperature, u"0.2"_s);
             EXPECT_EQ(w.TempValue->text(), u"0.2"_s);
         }},
        {"temperature set", [] { Temperature = u"0.9"_s; },
         [](PreferencesWindow& w) { EXPECT_EQ(w.TempValue->text(), u"0.9"_s); }},
        {"font size empty", [] { FontSize = u""_s; },
         [](PreferencesWindow& w) {
             EXPECT_EQ(FontSize, u"12"_s);
             EXPECT_EQ(w.FontSizeInput->text(), u"12"_s);
         }},
        {"font size too big", [] { FontSize = u"150"_s; }, [](PreferencesWindow&) { EXPECT_EQ(FontSize, u"100"_s); }},
        {"font size at the bound", [] { FontSize = u"100"_s; },
         [](PreferencesWindow&) { EXPECT_EQ(FontSize, u"100"_s); }},
        {"font size not a number", [] { FontSize = u"abc"_s; },
         [](PreferencesWindow& w) { EXPECT_EQ(w.FontSizeInput->text(), u"abc"_s); }},
        {"no e-mail", [] { CurrentUserEmail = u""_s; },
         [](PreferencesWindow&) { EXPECT_EQ(CurrentHiddenUserEmail, u"null"_s); }},
        {"e-mail", [] { CurrentUserEmail = u"a@b.c"_s; },
         [](PreferencesWindow& w) {
             EXPECT_EQ(CurrentHiddenUserEmail, u"a@b.c"_s);
             EXPECT_EQ(w.UserEmailInput->text(), u"a@b.c"_s);
         }},
        {"hidden proxy kept", [] { CurrentHiddenProxyServer = u"http://mine/"_s; },
         [](PreferencesWindow&) { EXPECT_EQ(CurrentHiddenProxyServer, u"http://mine/"_s); }},
        {"hidden proxy filled", [] { CurrentHiddenProxyServer = u""_s; },
         [](PreferencesWindow&) {
             // Only the path suffix is compared, so the case does not depend on which host the
             // service endpoints name.
             EXPECT_TRUE(CurrentHiddenProxyServer.endsWith(QLatin1StringView(ServicePaths::ChatProxy)));
         }},
        {"image proxy reset every time", [] { ProxyImageGeneration = u"http://elsewhere/"_s; },
         [](PreferencesWindow&) {
             // Unlike the hidden chat proxy, which a set value keeps, the image proxy is rewritten
             // even when it already holds another address.
             EXPECT_TRUE(ProxyImageGeneration.endsWith(QLatin1StringView(ServicePaths::ImageProxy)));
         }},
        {"reply limit set",
         [] {
             MaxTokens = 3000;
             ContextMaxTokens = 9000;
         },
         [](PreferencesWindow& w) {
             EXPECT_EQ(w.TokensValue->text(), u"3000"_s);
             EXPECT_EQ(w.ContextTokensValue->text(), u"9000"_s);
         }},
        {"no reply limit",
         [] {
             // Zero counts as no limit: the case expects the model's default of 4096 both in the
             // setting and in the reply field.
             MaxTokens = 0;
             ContextMaxTokens = 9000;
         },
         [](PreferencesWindow& w) {
             EXPECT_EQ(MaxTokens, 4096); // the default of the selected model
             EXPECT_EQ(w.TokensValue->text(), u"4096"_s);
             EXPECT_EQ(w.ContextTokensValue->text(), u"4096"_s); // left as it was
         }},
        {"force POST", [] { OverridePOST = u"true"_s; },
         [](PreferencesWindow& w) { EXPECT_TRUE(w.OverridePOSTCheckbox->isChecked()); }},
        {"endpoints and key",
         [] {
             UserHTTPSEndpoint = u"https://e"_s;
             UserDalleEndpoint = u"https://i"_s;
             APIKey = u"k"_s;
         },
         [](PreferencesWindow& w) {
             EXPECT_EQ(w.customHttpsEndpoint->text(), u"https://e"_s);
             EXPECT_EQ(w.customDalleEndpoint->text(), u"https://i"_s);
             EXPECT_EQ(w.APIKeyInput->text(), u"k"_s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins a fresh run, with the globals back at their load values, so one case's
        // normalised values cannot leak into the next.
        restart();
        Globals::AppValidationDone = true;
        // The window is filled before set changes anything, so any control that shows the new
        // value in check got it from SetDefaultPrefs.
        Globals::InitialisePrefsWin();
        c.set();
        Globals::SetDefaultPrefs();
        c.check(window());
    }
}

// The conversation is cleared only by a save that follows a click on a trimming button.
TEST_F(SettingsDefaultsTest, ClearsTheConversationOnlyWhenATrimChangeIsSaved)
{
    struct Case {
        bool refresh;
        bool save;
        bool cleared;
    };
    // Each entry is {refresh, save, expected clear}; only the case with both flags true expects
    // the conversation to be emptied.
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    started();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "refresh " << c.refresh << ", save " << c.save);
        // The conversation is seeded again for every case, so a clear in one case cannot make a
        // later case look cleared.
        Globals::ConversationHistory = u"You:    hi\r\r"_s;
        Globals::ConversationArray = {u"You:    hi"_s};
        Globals::TrimRefresh = c.refresh;
        Globals::TrimSave = c.save;
        Globals::SetDefaultPrefs();
        EXPECT_EQ(Globals::ConversationHistory.isEmpty(), c.cleared);
        EXPECT_EQ(Globals::ConversationArray.isEmpty(), c.cleared);
    }
}

// Filling the window never reaches the menus' change handlers, so opening Settings changes no setting.
TEST_F(SettingsDefaultsTest, FillingTheWindowChangesNoSetting)
{
    started();
    Globals::MaxTokens = 2500;
    Globals::Temperature = u"0.4"_s;
    // The stored model id "gpt-5" must map to the row "ChatGPT 5", which the last check reads.
    Globals::CurrentAiModel = u"gpt-5"_s;
    // The spies are attached before both fills, so a count of 0 means neither fill changed either
    // menu's index through a signal.
    QSignalSpy modelChanges(window().aiModelInput, &QComboBox::currentIndexChanged);
    QSignalSpy charsetChanges(window().CharsetMenu, &QComboBox::currentIndexChanged);
    Globals::InitialisePrefsWin();
    Globals::InitialisePrefsWin();
    EXPECT_EQ(modelChanges.count(), 0);
    EXPECT_EQ(charsetChanges.count(), 0);
    EXPECT_EQ(Globals::MaxTokens, 2500);
    EXPECT_EQ(Globals::Temperature, u"0.4"_s);
    EXPECT_EQ(window().aiModelInput->currentText(), u"ChatGPT 5"_s);
}

// Rows are selected ignoring case; a setting without a row selects none.
TEST_F(SettingsDefaultsTest, SelectsTheRowOfEachSetting)
{
    started();
    // The values differ in case from the rows ("blue steel" against "Blue Steel", "MORBO" against
    // "Morbo"); a null charset and an unknown font have no row.
    Globals::CurrentTheme = u"blue steel"_s;
    Globals::UserPersonality = u"MORBO"_s;
    Globals::Language = u"slovenian"_s;
    Globals::UserCharset = QString();
    Globals::ConversationFont = u"No Such Font"_s;
    Globals::CurrentAiModel = u"gpt-6-luna"_s;
    Globals::InitialisePrefsWin();
    PreferencesWindow& w = window();
    EXPECT_EQ(w.ThemeDropDown->currentText(), u"Blue Steel"_s);
    EXPECT_EQ(w.PersonalityMenu->currentText(), u"Morbo"_s);
    EXPECT_EQ(w.LangMenu->currentText(), u"Slovenian"_s);
    EXPECT_EQ(w.CharsetMenu->currentIndex(), -1);
    EXPECT_EQ(w.ConversationFontMenu->currentIndex(), -1);
    EXPECT_EQ(w.aiModelInput->currentText(), u"ChatGPT 6 Luna"_s);
    // The menus hold 4 themes and 5 models, so the stored values matched among several rows.
    EXPECT_EQ(w.ThemeDropDown->count(), 4);
    EXPECT_EQ(w.aiModelInput->count(), 5);
}

// Nine personalities, and "Custom" as the tenth only while there is a custom prompt.
TEST_F(SettingsDefaultsTest, CustomPersonalityOnlyWithACustomPrompt)
{
    started();
    Globals::InitialisePrefsWin();
    // With no custom prompt the menu stops at nine rows.
    EXPECT_EQ(window().PersonalityMenu->count(), 9);
    Globals::CustomPrompt = u"Be terse."_s;
    Globals::UserPersonality = u"Custom"_s;
    Globals::InitialisePrefsWin();
    EXPECT_EQ(window().PersonalityMenu->count(), 10);
    EXPECT_EQ(window().PersonalityMenu->itemText(9), u"Custom"_s);
    // The tenth row is also the selected one, because UserPersonality names it.
    EXPECT_EQ(window().PersonalityMenu->currentIndex(), 9);
}

// The installed fonts fill the font menu once; a second opening leaves the long list alone.
TEST_F(SettingsDefaultsTest, FontMenuIsBuiltOnce)
{
    started();
    Globals::InitialisePrefsWin();
    // The non-empty check keeps this equality from passing as 0 == 0 on a machine where no fonts
    // were cached.
    EXPECT_EQ(window().ConversationFontMenu->count(), Globals::CachedFontNames.size());
    EXPECT_FALSE(Globals::CachedFontNames.isEmpty());
    // The spy watches the menu's model for inserted rows; none during the second fill shows the
    // list is not rebuilt.
    QSignalSpy inserted(window().ConversationFontMenu->model(), &QAbstractItemModel::rowsInserted);
    Globals::InitialisePrefsWin();
    EXPECT_EQ(inserted.count(), 0);
}

// "Force standard POST" can be changed only while a chat endpoint is set.
TEST_F(SettingsDefaultsTest, ForcePostFollowsTheChatEndpoint)
{
    started();
    Globals::InitialisePrefsWin();
    // With no chat endpoint set, the checkbox starts disabled.
    EXPECT_FALSE(window().OverridePOSTCheckbox->isEnabled());
    Globals::CurrentProxyServer = u"http://p.example"_s;
    Globals::InitialisePrefsWin();
    EXPECT_TRUE(window().OverridePOSTCheckbox->isEnabled());
    EXPECT_EQ(window().proxyServerInput->text(), u"http://p.example"_s);
}

// The temperature pair is shown and hidden together.
TEST_F(SettingsDefaultsTest, TogglesTheTemperatureFields)
{
    // No start() here: the toggle works on the window instance alone. isHidden is used because
    // isVisible stays false for children of a window that is not shown.
    PreferencesWindow& w = window();
    Globals::ToggleHiddenFieldVisibility(true);
    EXPECT_FALSE(w.TempLabel->isHidden());
    EXPECT_FALSE(w.TempValue->isHidden());
    Globals::ToggleHiddenFieldVisibility(false);
    EXPECT_TRUE(w.TempLabel->isHidden());
    EXPECT_TRUE(w.TempValue->isHidden());
}
