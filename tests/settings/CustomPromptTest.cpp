/*
 * Tests the Custom Prompt window opened from the Settings window: what reaches it, what its Save
 * and its ways of closing do to the personality menu and the prompt globals, and how a saved
 * prompt ends up in a chat request. Each test starts after start-up and opens Settings through the
 * menu command, so the windows come from their real handlers. The helpers open the Custom window
 * by clicking its button on the second Settings tab and save by clicking its first button, then
 * drain events so the results are in place before the checks.
 */
#include "SettingsTestSupport.h"

#include "app/Menu.h"
#include "chat/ChatGlobals.h"
#include "platform/widgets/Keyboard.h"
#include "settings/CustomPromptWin.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

class CustomPromptTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        start();
        // Runs the start-up step in every test, so each case begins from the state the app has
        // once start-up is done.
        MainWin::instance().StartupTimer_Action();
    }
    PreferencesWindow& openSettings()
    {
        Menu::Dispatch(u"PreferencesMenu"_s, &MainWin::instance());
        return PreferencesWindow::instance();
    }
    // "Custom..." in the Settings window.
    CustomPromptWin& openCustom()
    {
        PreferencesWindow& settings = PreferencesWindow::instance();
        // Shows the second tab before the click, the one whose button opens the Custom window;
        // instance() then returns the window that handler opened.
        settings.PrefTabs->setCurrentIndex(1);
        QTest::mouseClick(settings.CustomPromptButton, Qt::LeftButton);
        return CustomPromptWin::instance();
    }
    void saveCustom(const QString& text)
    {
        CustomPromptWin& w = openCustom();
        w.PromptField->setPlainText(text);
        QTest::mouseClick(w.PushButton1, Qt::LeftButton);
        // Lets the work queued by Save run, so the window has closed and the globals and menu are
        // updated before the caller checks them.
        drainEvents();
    }
    static QStringList rows(const QComboBox* menu)
    {
        QStringList list;
        for (int i = 0; i < menu->count(); ++i)
            list.append(menu->itemText(i));
        return list;
    }
};

// The window opens over the modal Settings window and takes typing and clicks: input reaches it through the
// window system, where modality is enforced.
TEST_F(CustomPromptTest, OpensOverTheModalSettingsWindowAndTakesInput)
{
    PreferencesWindow& settings = openSettings();
    ASSERT_EQ(settings.windowModality(), Qt::ApplicationModal);
    CustomPromptWin& w = openCustom();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), u"Custom Prompt"_s);
    EXPECT_EQ(w.contentSize(), QSize(300, 180));
    EXPECT_EQ(w.PromptField->toPlainText(), QString());

    w.PromptField->setFocus();
    // Keys are sent to the native window rather than the widget, so a modal Settings window
    // blocking the Custom one would make this typing fail.
    QTest::keyClick(w.windowHandle(), Qt::Key_H, Qt::NoModifier);
    QTest::keyClick(w.windowHandle(), Qt::Key_I, Qt::NoModifier);
    EXPECT_EQ(w.PromptField->toPlainText(), u"hi"_s);
    // The native-window click takes a position in window coordinates, so the button's centre is
    // mapped from the button into the window.
    const QPoint save = w.PushButton1->mapTo(&w, w.PushButton1->rect().center());
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, save);
    drainEvents();
    EXPECT_EQ(CustomPromptWin::existing(), nullptr);
    EXPECT_EQ(Globals::CustomPrompt, u"hi"_s);
    EXPECT_EQ(settings.PersonalityMenu->currentText(), u"Custom"_s);
}

// A prompt adds one "Custom" row and selects it, however often it is saved; an empty one goes back to
// "Default" and removes that row.
TEST_F(CustomPromptTest, SaveAddsOrRemovesTheCustomRow)
{
    PreferencesWindow& settings = openSettings();
    QComboBox* menu = settings.PersonalityMenu;
    const QStringList presets = rows(menu);
    // Nine presets, so a Custom row appended after them sits at index 9, as checked below.
    ASSERT_EQ(presets.size(), 9);

    saveCustom(u"First."_s);
    // Saving a second time must replace the prompt without adding a second Custom row.
    saveCustom(u"Second."_s);
    EXPECT_EQ(rows(menu), presets + QStringList{u"Custom"_s});
    EXPECT_EQ(menu->currentIndex(), 9);
    EXPECT_EQ(Globals::UserPersonality, u"Custom"_s);
    EXPECT_EQ(Globals::CustomPrompt, u"Second."_s);
    EXPECT_EQ(Globals::InitialPrompt, Globals::GetInitialPrompt(u"Default"_s)) << "changed only by a Save";

    EXPECT_EQ(openCustom().PromptField->toPlainText(), u"Second."_s);
    saveCustom(QString());
    EXPECT_EQ(rows(menu), presets);
    EXPECT_EQ(menu->currentIndex(), 0);
    EXPECT_EQ(Globals::UserPersonality, u"Default"_s);
    EXPECT_EQ(Globals::CustomPrompt, QString());
    EXPECT_EQ(Globals::InitialPrompt, u"You are a helpful assistant."_s);

    // Again with nothing to remove, from another personality.
    menu->setCurrentIndex(4);
    saveCustom(QString());
    EXPECT_EQ(rows(menu), presets);
    EXPECT_EQ(menu->currentIndex(), 0);

    // Blanks are a prompt too.
    saveCustom(u"  "_s);
    EXPECT_EQ(menu->currentText(), u"Custom"_s);
    EXPECT_EQ(Globals::CustomPrompt, u"  "_s);
}

// Cancel, the close box and Ctrl+W (held right now) change nothing; the next window shows the saved prompt.
TEST_F(CustomPromptTest, ClosingWithoutSaveChangesNothing)
{
    PreferencesWindow& settings = openSettings();
    Globals::CustomPrompt = u"Kept."_s;
    const int row = settings.PersonalityMenu->currentIndex();
    const struct {
        const char* name;
        std::function<void(CustomPromptWin&)> close;
    } cases[] = {
        {"Cancel", [](CustomPromptWin& w) { QTest::mouseClick(w.PushButton2, Qt::LeftButton); }},
        {"Escape", [](CustomPromptWin& w) { QTest::keyClick(w.PromptField, Qt::Key_Escape); }},
        {"close box", [](CustomPromptWin& w) { w.close(); }},
        {"Ctrl+W",
         [](CustomPromptWin& w) {
             // Makes the keyboard report Control as held during the key press, then clears it so
             // later cases don't see it held.
             Keyboard::setNowForTests(Qt::ControlModifier);
             QTest::keyClick(w.PromptField, Qt::Key_W, Qt::ControlModifier);
             Keyboard::setNowForTests(Qt::NoModifier);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomPromptWin& w = openCustom();
        EXPECT_EQ(w.PromptField->toPlainText(), u"Kept."_s);
        w.PromptField->setPlainText(u"Changed."_s);
        c.close(w);
        drainEvents();
        EXPECT_EQ(CustomPromptWin::existing(), nullptr);
        EXPECT_EQ(Globals::CustomPrompt, u"Kept."_s);
        EXPECT_EQ(settings.PersonalityMenu->currentIndex(), row);
    }
}

// A prompt of several lines, typed with Return, survives the Settings Save and a restart, and is the system
// message of the next chat request.
TEST_F(CustomPromptTest, MultiLinePromptReachesTheNextRunsRequest)
{
    PreferencesWindow& settings = openSettings();
    // A non-default field saved along with the prompt, checked after the restart to show the
    // Settings Save stored both.
    settings.ContextTokensValue->setText(u"7000"_s);
    CustomPromptWin& w = openCustom();
    QTest::keyClicks(w.PromptField, u"Speak like a pirate."_s);
    QTest::keyClick(w.PromptField, Qt::Key_Return);
    QTest::keyClicks(w.PromptField, u"Keep it \"short\"\\n."_s);
    ASSERT_NE(CustomPromptWin::existing(), nullptr) << "Return in the prompt is a new line";
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    QTest::mouseClick(settings.preferencesSave, Qt::LeftButton);
    drainEvents();
    // The Return typed in the field is kept as CR; the quotes and the literal backslash-n stay as
    // typed.
    const QString prompt = u"Speak like a pirate.\rKeep it \"short\"\\n."_s;
    EXPECT_EQ(Globals::CustomPrompt, prompt);

    restart();
    // The restart needs the start-up step run again before the globals hold the loaded values.
    MainWin::instance().StartupTimer_Action();
    EXPECT_EQ(Globals::CustomPrompt, prompt);
    EXPECT_EQ(Globals::UserPersonality, u"Custom"_s);
    EXPECT_EQ(Globals::ContextMaxTokens, 7000);
    const QJsonObject body = QJsonDocument::fromJson(Globals::BuildChatMessagesJSON().toUtf8()).object();
    const QJsonObject system = body[u"messages"_s].toArray().at(0).toObject();
    EXPECT_EQ(system[u"role"_s].toString(), u"system"_s);
    // In the request body the stored CR is sent as LF, while the typed backslash-n stays two
    // characters.
    EXPECT_EQ(system[u"content"_s].toString(), u"Speak like a pirate.\nKeep it \"short\"\\n."_s);
    EXPECT_EQ(openSettings().PersonalityMenu->currentText(), u"Custom"_s);
}

// A Settings Cancel while the window is open leaves it usable: its Save reaches a new, hidden Settings window.
TEST_F(CustomPromptTest, SaveAfterTheSettingsWindowWasCancelled)
{
    PreferencesWindow& settings = openSettings();
    CustomPromptWin& w = openCustom();
    // Cancelling Settings while the Custom window is open must leave that window working.
    QTest::mouseClick(settings.preferencesCancel, Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(PreferencesWindow::existing(), nullptr);
    w.PromptField->setPlainText(u"Still here."_s);
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(Globals::CustomPrompt, u"Still here."_s);
    // instance() makes a new Settings window, and the check after it shows it was not made
    // visible.
    EXPECT_EQ(PreferencesWindow::instance().PersonalityMenu->currentText(), u"Custom"_s);
    EXPECT_FALSE(PreferencesWindow::instance().isVisible());
}
