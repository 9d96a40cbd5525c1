#include "SettingsTestSupport.h"

#include "DesktopFakes.h"

#include "app/Menu.h"
#include "chat/ChatGlobals.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Keyboard.h"
#include "platform/ModeTimer.h"
#include "platform/ServiceEndpoints.h"
#include "settings/CustomPromptWin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

QString pairValue(const QByteArray& file, const QString& key)
{
    const settings::PrefPairs pairs = settings::parsePreferences(file);
    const settings::PrefPair* pair = settings::findPair(pairs, key);
    return pair ? pair->value : u"<no pair>"_s;
}

// The chat body's pieces, read by Qt's own JSON reader.
struct ChatBody {
    QString model;
    QString system;
    double temperature;
};
ChatBody chatBody()
{
    const QJsonObject body = QJsonDocument::fromJson(Globals::BuildChatMessagesJSON().toUtf8()).object();
    return {body[u"model"_s].toString(), body[u"messages"_s].toArray().at(0)[u"content"_s].toString(),
            body[u"temperature"_s].toDouble(-1)};
}

} // namespace

class SettingsWindowTest : public SettingsTest {
protected:
    // A start up to the one-second step, after which Settings opens.
    void started()
    {
        start();
        MainWin::instance().StartupTimer_Action();
    }
    // The Settings command, as every window's menu gives it.
    PreferencesWindow& openSettings()
    {
        Menu::Dispatch(u"PreferencesMenu"_s, &MainWin::instance());
        return PreferencesWindow::instance();
    }
    void choose(QComboBox* menu, const QString& row)
    {
        const int index = menu->findText(row);
        ASSERT_GE(index, 0) << row.toStdString();
        menu->setCurrentIndex(index);
    }
    void save(PreferencesWindow& w)
    {
        QTest::mouseClick(w.preferencesSave, Qt::LeftButton);
        drainEvents();
    }
};

// Each numeric field lets through digits, Backspace, Return, Escape and the arrows (and "." for the
// temperature); every other key is discarded, Tab and Delete included. Ctrl combinations pass.
TEST_F(SettingsWindowTest, NumericFieldsTakeOnlyTheirKeys)
{
    PreferencesWindow& w = PreferencesWindow::instance();
    struct Key {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool passes;       // in every field
        bool passesInTemp; // in the temperature field
    };
    const Key keys[] = {
        {"a", Qt::Key_A, {}, "a", false, false},
        {"5", Qt::Key_5, {}, "5", true, true},
        {"keypad 0", Qt::Key_0, Qt::KeypadModifier, "0", true, true},
        {".", Qt::Key_Period, {}, ".", false, true},
        {"-", Qt::Key_Minus, {}, "-", false, false},
        {"space", Qt::Key_Space, {}, " ", false, false},
        {"Backspace", Qt::Key_Backspace, {}, "\b", true, true},
        {"Return", Qt::Key_Return, {}, "\r", true, true},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", true, true},
        {"Escape", Qt::Key_Escape, {}, "\x1b", true, true},
        {"Left", Qt::Key_Left, {}, "", true, true},
        {"Right", Qt::Key_Right, {}, "", true, true},
        {"Up", Qt::Key_Up, {}, "", true, true},
        {"Down", Qt::Key_Down, {}, "", true, true},
        {"Tab", Qt::Key_Tab, {}, "\t", false, false},
        {"Delete", Qt::Key_Delete, {}, "\x7f", false, false},
        {"Home", Qt::Key_Home, {}, "", false, false},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "\x03", true, true},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, "\x16", true, true},
    };
    struct Field {
        const char* name;
        std::function<bool(QKeyEvent*)> discards;
        bool temperature;
    };
    const Field fields[] = {
        {"TokensValue", [&w](QKeyEvent* e) { return w.TokensValue_KeyDown(e); }, false},
        {"ContextTokensValue", [&w](QKeyEvent* e) { return w.ContextTokensValue_KeyDown(e); }, false},
        {"FontSizeInput", [&w](QKeyEvent* e) { return w.FontSizeInput_KeyDown(e); }, false},
        {"TempValue", [&w](QKeyEvent* e) { return w.TempValue_KeyDown(e); }, true},
    };
    for (const auto& f : fields) {
        for (const auto& k : keys) {
            SCOPED_TRACE(testing::Message() << f.name << ": " << k.name);
            QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers, QString::fromLatin1(k.text));
            EXPECT_EQ(f.discards(&event), !(f.temperature ? k.passesInTemp : k.passes));
        }
    }

    // Typed for real, through the fields' filters.
    for (QLineEdit* field : {w.TokensValue, w.ContextTokensValue, w.FontSizeInput, w.TempValue}) {
        SCOPED_TRACE(qPrintable(field->objectName()));
        field->setText(u"12"_s);
        QTest::keyClicks(field, u"a3.b"_s);
        QTest::keyClick(field, Qt::Key_Left);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_Delete);
        EXPECT_EQ(field->text(), field == w.TempValue ? u"12."_s : u"13"_s);
    }
}

// Return and Escape typed into a numeric field still reach Save and Cancel.
TEST_F(SettingsWindowTest, ReturnAndEscapeLeaveANumericField)
{
    started();
    PreferencesWindow& w = openSettings();
    QSignalSpy saves(w.preferencesSave, &QPushButton::clicked);
    QTest::keyClick(w.TokensValue, Qt::Key_Return);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_FALSE(w.isVisible());

    PreferencesWindow& again = openSettings();
    QSignalSpy cancels(again.preferencesCancel, &QPushButton::clicked);
    QTest::keyClick(again.TempValue, Qt::Key_Escape);
    EXPECT_EQ(cancels.count(), 1);
}

// Ctrl+W held in a token field closes the window (the close step runs); anywhere else it only hides it, and
// the window comes back as it was. "w" without Ctrl is discarded like any letter.
TEST_F(SettingsWindowTest, CtrlWClosesFromATokenFieldAndHidesElsewhere)
{
    started();
    for (const char* name : {"TokensValue", "ContextTokensValue"}) {
        SCOPED_TRACE(name);
        PreferencesWindow& w = openSettings();
        auto* field = child<QLineEdit>(&w, name);
        Globals::ToggleHiddenFieldVisibility(true);
        field->setText(u"77"_s);
        Keyboard::setNowForTests(Qt::NoModifier);
        QTest::keyClick(field, Qt::Key_W);
        EXPECT_EQ(field->text(), u"77"_s);
        EXPECT_TRUE(w.isVisible());

        Keyboard::setNowForTests(Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(w.TempValue->isHidden());
        EXPECT_EQ(field->text(), field == w.TokensValue ? QString::number(Globals::MaxTokens)
                                                        : QString::number(Globals::ContextMaxTokens));
        drainEvents();
        EXPECT_EQ(PreferencesWindow::existing(), nullptr);
        Keyboard::setNowForTests(Qt::NoModifier);
    }

    PreferencesWindow& w = openSettings();
    Globals::ToggleHiddenFieldVisibility(true);
    w.FontSizeInput->setText(u"33"_s);
    Keyboard::setNowForTests(Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(w.FontSizeInput, Qt::Key_W, Qt::ShiftModifier | Qt::ControlModifier);
    drainEvents();
    ASSERT_EQ(PreferencesWindow::existing(), &w);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.FontSizeInput->text(), u"33"_s);
    Keyboard::setNowForTests(Qt::NoModifier);

    // The command shows the same window, refilled, with the temperature still shown.
    EXPECT_EQ(&openSettings(), &w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.TempValue->isHidden());
    EXPECT_EQ(w.FontSizeInput->text(), Globals::FontSize);
}

// Picking a model gives its reply limit and the temperature "1" at once; filling the window does neither.
TEST_F(SettingsWindowTest, PickingAModelSetsItsLimit)
{
    started();
    PreferencesWindow& w = openSettings();
    const struct {
        const char* model;
        qint32 limit;
    } cases[] = {{"ChatGPT 5", 8192},
                 {"ChatGPT 5.6 Luna", 4096},
                 {"ChatGPT 5.1", 8192},
                 {"ChatGPT 6 Luna", 4096},
                 {"ChatGPT 5.4 mini", 8192}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        Globals::Temperature = u"0.3"_s;
        choose(w.aiModelInput, QString::fromLatin1(c.model));
        EXPECT_EQ(Globals::MaxTokens, c.limit);
        EXPECT_EQ(w.TokensValue->text(), QString::number(c.limit));
        EXPECT_EQ(Globals::Temperature, u"1"_s);
        EXPECT_EQ(w.TempValue->text(), u"0.2"_s);
    }

    Globals::Temperature = u"0.3"_s;
    Globals::MaxTokens = 1500;
    Globals::LoadingPreferences = true;
    choose(w.aiModelInput, u"ChatGPT 5"_s);
    Globals::LoadingPreferences = false;
    EXPECT_EQ(Globals::MaxTokens, 1500);
    EXPECT_EQ(Globals::Temperature, u"0.3"_s);
}

// A changed temperature is clamped to 0.1 ... 1.0 and kept well-formed; one equal to the setting stays.
TEST_F(SettingsWindowTest, SaveClampsAChangedTemperature)
{
    const struct {
        const char* typed;
        const char* setting;
        const char* stored;
    } cases[] = {
        {"1.5", "0.2", "1.0"},   {"0.05", "0.2", "0.1"},  {"", "0.2", "0.1"},     {"0.7", "0.2", "0.7"},
        {"1.5", "1.5", "1.5"},   {"0.5.5", "0.2", "0.5"}, {"00.5", "0.2", "0.5"}, {"5.", "0.2", "1.0"},
        {"1.00", "0.2", "1.00"}, {"...", "0.2", "0.1"},
    };
    started();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed \"" << c.typed << "\" over " << c.setting);
        Globals::Temperature = QString::fromLatin1(c.setting);
        PreferencesWindow& w = openSettings();
        w.TempValue->setText(QString::fromLatin1(c.typed));
        save(w);
        EXPECT_EQ(Globals::Temperature, QString::fromLatin1(c.stored));
        EXPECT_EQ(pairValue(prefsBytes(), u"temperature"_s), QString::fromLatin1(c.stored));
        EXPECT_EQ(w.TempValue->text(), QString::fromLatin1(c.stored));
    }
}

// Save takes every control into the settings and the file, turns TLS off, hides the lock and starts the
// probe again; the next run shows the same values and its chat request uses them.
TEST_F(SettingsWindowTest, SaveStoresEverySettingForTheNextRun)
{
    started();
    PreferencesWindow& w = openSettings();
    // A new model is saved first: until then the old model's cap applies to the reply limit.
    choose(w.aiModelInput, u"ChatGPT 5.1"_s);
    save(w);
    Globals::HttpsEnabled = true;
    MainWin::instance().HttpsStatusIndicator->show();
    openSettings();
    Globals::ToggleHiddenFieldVisibility(true);
    choose(w.ThemeDropDown, u"Blue Steel"_s);
    w.FontSizeInput->setText(u"15"_s);
    w.SpeakResponsesCheckbox->setChecked(true);
    w.EnterSendsCheck->setChecked(false);
    choose(w.LangMenu, u"Slovenian"_s);
    choose(w.PersonalityMenu, u"Watto"_s);
    w.PrefTabs->setCurrentIndex(1);
    QTest::mouseClick(w.ShortConvoRadio, Qt::LeftButton);
    w.TokensValue->setText(u"3000"_s);
    w.ContextTokensValue->setText(u"12000"_s);
    w.TempValue->setText(u"0.6"_s);
    w.proxyServerInput->setText(u"http://my.proxy"_s);
    w.OverridePOSTCheckbox->setChecked(true);
    w.customDalleEndpoint->setText(u"https://images.example"_s);
    w.UserEmailInput->setText(u"me@example.org"_s);
    w.APIKeyInput->setText(u"sk-new"_s);
    save(w);

    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.TempValue->isHidden());
    EXPECT_FALSE(Globals::HttpsEnabled);
    EXPECT_TRUE(MainWin::instance().HttpsStatusIndicator->isHidden());
    EXPECT_EQ(MainWin::instance().HTTPSTimer->mode(), ModeTimer::Repeating);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(Globals::TrimSave);
    const QByteArray file = prefsBytes();
    const struct {
        const char* key;
        const char* value;
    } pairs[] = {
        {"currentTheme", "Blue Steel"},  {"fontSize", "15"},
        {"speakResponse", "True"},       {"enterAsSend", "False"},
        {"language", "Slovenian"},       {"aiModel", "ChatGPT 5.1"},
        {"initialPrompt", "Watto"},      {"trimConversation", "False"},
        {"maxTokens", "3000"},           {"contextMaxTokens", "12000"},
        {"temperature", "0.6"},          {"proxyServer", "http://my.proxy"},
        {"overridePOST", "True"},        {"userDalleEndpoint", "https://images.example"},
        {"userEmail", "me@example.org"}, {"apiKey", ""},
    };
    for (const auto& p : pairs)
        EXPECT_EQ(pairValue(file, QString::fromLatin1(p.key)), QString::fromLatin1(p.value)) << p.key;
    const QStringList saved = settingsNow();

    restart();
    MainWin::instance().StartupTimer_Action();
    EXPECT_EQ(settingsNow(), saved);
    EXPECT_EQ(Globals::MaxTokens, 3000);
    const ChatBody body = chatBody();
    EXPECT_EQ(body.model, u"gpt-5.1"_s);
    EXPECT_EQ(body.temperature, 0.6);
    EXPECT_EQ(body.system, Globals::GetInitialPrompt(u"Watto"_s));

    PreferencesWindow& shown = openSettings();
    EXPECT_EQ(shown.ThemeDropDown->currentText(), u"Blue Steel"_s);
    EXPECT_EQ(shown.aiModelInput->currentText(), u"ChatGPT 5.1"_s);
    EXPECT_EQ(shown.PersonalityMenu->currentText(), u"Watto"_s);
    EXPECT_EQ(shown.LangMenu->currentText(), u"Slovenian"_s);
    EXPECT_EQ(shown.TokensValue->text(), u"3000"_s);
    EXPECT_EQ(shown.ContextTokensValue->text(), u"12000"_s);
    EXPECT_EQ(shown.TempValue->text(), u"0.6"_s);
    EXPECT_EQ(shown.FontSizeInput->text(), u"15"_s);
    EXPECT_EQ(shown.APIKeyInput->text(), u"sk-new"_s);
    EXPECT_TRUE(shown.ShortConvoRadio->isChecked());
    EXPECT_TRUE(shown.OverridePOSTCheckbox->isChecked());
    EXPECT_EQ(shown.proxyServerInput->text(), u"http://my.proxy"_s);
}

// An empty chat endpoint unchecks "Force standard POST" and points chats at the maker's proxy again.
TEST_F(SettingsWindowTest, EmptyChatEndpointTurnsForcePostOff)
{
    started();
    PreferencesWindow& w = openSettings();
    w.proxyServerInput->setText(u"http://my.proxy"_s);
    EXPECT_TRUE(w.OverridePOSTCheckbox->isEnabled());
    w.OverridePOSTCheckbox->setChecked(true);
    save(w);
    Globals::CurrentHiddenProxyServer = u"http://my.proxy"_s;
    EXPECT_EQ(Globals::OverridePOST, u"True"_s);

    openSettings();
    w.proxyServerInput->clear();
    EXPECT_FALSE(w.OverridePOSTCheckbox->isEnabled());
    save(w);
    EXPECT_EQ(Globals::OverridePOST, u"False"_s);
    EXPECT_EQ(pairValue(prefsBytes(), u"overridePOST"_s), u"False"_s);
    EXPECT_EQ(Globals::CurrentHiddenProxyServer, ServiceEndpoints::chatProxy());
}

// Save clamps the reply limit to the model in force before it, and once more to the model it saves, so a
// limit above the new model's cap is never sent. Numbers too big for an integer saturate.
TEST_F(SettingsWindowTest, SaveClampsTheReplyLimit)
{
    const struct {
        const char* name;
        const char* savedModel;
        const char* picked;
        const char* typed;
        qint32 limit;
    } cases[] = {
        {"to a smaller model", "ChatGPT 5", "ChatGPT 5.6 Luna", "8000", 4096},
        {"to a bigger model", "ChatGPT 5.6 Luna", "ChatGPT 5", nullptr, 4096},
        {"same model", "ChatGPT 5.1", nullptr, "9000", 8192},
        {"huge number", "ChatGPT 5.1", nullptr, "99999999999999999999", 8192},
    };
    started();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PreferencesWindow& w = openSettings();
        choose(w.aiModelInput, QString::fromLatin1(c.savedModel));
        save(w);
        openSettings();
        if (c.picked)
            choose(w.aiModelInput, QString::fromLatin1(c.picked));
        if (c.typed)
            w.TokensValue->setText(QString::fromLatin1(c.typed));
        save(w);
        EXPECT_EQ(Globals::MaxTokens, c.limit);
        EXPECT_EQ(w.TokensValue->text(), QString::number(c.limit));
    }

    PreferencesWindow& w = openSettings();
    w.ContextTokensValue->setText(u"123456789012345678901234567890"_s);
    save(w);
    EXPECT_EQ(Globals::ContextMaxTokens, 32000);
    EXPECT_EQ(w.ContextTokensValue->text(), u"32000"_s);
}

// The saved font size reaches the conversation field; a size below 1 is kept as the setting but never
// handed to the field.
TEST_F(SettingsWindowTest, SavedFontSizeReachesTheConversation)
{
    started();
    QWidget* conversation = MainWin::instance().ConversationField;
    const struct {
        const char* typed;
        int pixels;
    } cases[] = {{"15", 15}, {"0", 15}, {"", 12}, {"250", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        PreferencesWindow& w = openSettings();
        w.FontSizeInput->setText(QString::fromLatin1(c.typed));
        save(w);
        EXPECT_EQ(conversation->font().pixelSize(), c.pixels);
    }
    EXPECT_EQ(Globals::FontSize, u"100"_s);
}

// A script charset other than the stored one names a font that can show it; "Western" never warns.
TEST_F(SettingsWindowTest, CharsetWarnings)
{
    const QString japanese = u"Japanese character encoding only works if you set a font that supports Japanese "
                             "characters.\r\rE.g. 'Osaka'"_s;
    const QString cyrillic = u"Cyrillic character encoding only works if you set a font that supports cyrillic "
                             "characters.\r\rE.g. 'Bastion'"_s;
    const QString central = u"Central European character encoding only works if you set a font that supports "
                            "Central European characters.\r\rE.g. 'Geneva CE'"_s;
    const struct {
        const char* stored;
        const char* picked;
        QString message;
    } cases[] = {
        {"", "Japanese", japanese},   {"Western", "Japanese", japanese},
        {"Japanese", "Japanese", {}}, {" japanese ", "Japanese", {}},
        {"", "Cyrillic", cyrillic},   {"Japanese", "Central European", central},
        {"", "Western", {}},          {"Cyrillic", "Western", {}},
    };
    started();
    PreferencesWindow& w = openSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.stored << "\" then " << c.picked);
        Globals::UserCharset = QString::fromLatin1(c.stored);
        w.CharsetMenu->setCurrentIndex(-1);
        messages.clear();
        choose(w.CharsetMenu, QString::fromLatin1(c.picked));
        EXPECT_EQ(takeMessages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    // Filling the window from the settings selects the stored row quietly.
    messages.clear();
    Globals::UserCharset = u"Cyrillic"_s;
    openSettings();
    EXPECT_EQ(w.CharsetMenu->currentText(), u"Cyrillic"_s);
    EXPECT_TRUE(messages.isEmpty());
}

// A press on a trimming button, even the one already chosen, makes the next Save clear the conversation.
TEST_F(SettingsWindowTest, TrimButtonPressClearsTheConversationOnSave)
{
    started();
    PreferencesWindow& w = openSettings();
    ASSERT_TRUE(w.TrimConvoRadio->isChecked());
    Globals::ConversationHistory = u"You:    hi\r\r"_s;
    Globals::ConversationArray = {u"You:    hi"_s};
    save(w);
    EXPECT_FALSE(Globals::ConversationHistory.isEmpty());

    openSettings();
    w.PrefTabs->setCurrentIndex(1);
    QTest::mouseClick(w.TrimConvoRadio, Qt::LeftButton);
    EXPECT_TRUE(Globals::TrimRefresh);
    save(w);
    EXPECT_TRUE(Globals::ConversationHistory.isEmpty());
    EXPECT_TRUE(Globals::ConversationArray.isEmpty());
    EXPECT_FALSE(Globals::TrimRefresh);
}

// Cancel writes nothing and closes the window: the next one shows the limits in force, not what was typed.
// A model picked before the Cancel keeps its limit and temperature for the rest of the run.
TEST_F(SettingsWindowTest, CancelKeepsTheLimitsInForce)
{
    started();
    Globals::ContextMaxTokens = 32000;
    PreferencesWindow& w = openSettings();
    const QByteArray before = prefsBytes();
    Globals::ToggleHiddenFieldVisibility(true);
    choose(w.aiModelInput, u"ChatGPT 5"_s);
    QTest::keyClicks(w.TokensValue, u"12"_s);
    w.ContextTokensValue->setText(u"999"_s);
    w.FontSizeInput->setText(u"40"_s);
    QTest::mouseClick(w.preferencesCancel, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    drainEvents();
    EXPECT_EQ(PreferencesWindow::existing(), nullptr);
    EXPECT_EQ(prefsBytes(), before);
    EXPECT_EQ(Globals::MaxTokens, 8192);
    EXPECT_EQ(Globals::Temperature, u"1"_s);

    PreferencesWindow& next = openSettings();
    EXPECT_EQ(next.TokensValue->text(), u"8192"_s);
    EXPECT_EQ(next.ContextTokensValue->text(), u"32000"_s);
    EXPECT_EQ(next.FontSizeInput->text(), Globals::FontSize);
    EXPECT_TRUE(next.TempValue->isHidden());
}

// Without the preferences file Save says so, writes nothing, and still takes the values and hides.
TEST_F(SettingsWindowTest, SaveWithoutThePreferencesFile)
{
    started();
    PreferencesWindow& w = openSettings();
    ASSERT_TRUE(QFile::remove(prefsPath()));
    w.FontSizeInput->setText(u"16"_s);
    save(w);
    EXPECT_EQ(takeMessages(), QStringList{u"Preference file not found. Please restart the application."_s});
    EXPECT_FALSE(QFile::exists(prefsPath()));
    EXPECT_EQ(Globals::FontSize, u"16"_s);
    EXPECT_FALSE(w.isVisible());
}

// The three links open the maker's pages in the browser; an address that is no web address is not opened.
TEST_F(SettingsWindowTest, LinksOpenTheMakersPages)
{
    RecordingOpener browser;
    PreferencesWindow& w = PreferencesWindow::instance();
    w.PrefTabs->setCurrentIndex(3);
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    QTest::mouseClick(w.BevelButton1, Qt::LeftButton);
    QTest::mouseClick(w.BevelButton2, Qt::LeftButton);
    const QUrl host(ServiceEndpoints::noticeFile());
    ASSERT_EQ(browser.opened.size(), 3);
    const char* paths[] = {"/sign-up", "/sumbrel", "/pliskit"};
    for (int i = 0; i < 3; ++i) {
        const QUrl page(browser.opened[i]);
        EXPECT_EQ(page.scheme(), host.scheme());
        EXPECT_EQ(page.host(), host.host());
        EXPECT_EQ(page.port(), host.port());
        EXPECT_EQ(page.path(), QString::fromLatin1(paths[i]));
    }

    ServiceEndpoints::Addresses odd = ServiceEndpoints::defaults();
    odd.noticeFile = u"file:///etc"_s + QLatin1StringView(ServicePaths::NoticeFile);
    ServiceEndpoints::ScopedOverride scope(odd);
    QTest::mouseClick(w.PushButton1, Qt::LeftButton);
    EXPECT_EQ(browser.opened.size(), 3);
}

// Settings chosen while the window is in front fills it again from the settings: unsaved edits go.
TEST_F(SettingsWindowTest, SettingsCommandRefillsTheWindow)
{
    started();
    PreferencesWindow& w = openSettings();
    w.UserEmailInput->setText(u"typed@example.org"_s);
    choose(w.ThemeDropDown, u"Dark"_s);
    Menu::Dispatch(u"PreferencesMenu"_s, &w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.UserEmailInput->text(), Globals::CurrentUserEmail);
    EXPECT_EQ(w.ThemeDropDown->currentText(), u"Default"_s);
}
