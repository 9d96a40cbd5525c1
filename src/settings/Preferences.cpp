/*
 * Moves the settings between the preferences file, the Globals values and the settings window. At
 * start-up the file's pairs, or the defaults when it is missing or unreadable, are applied key by
 * key; the "apiKey" line only seeds apikey::load. A save copies every control back into Globals,
 * hands the key to apikey::save, then writes the whole pair list, whose "apiKey" entry is whatever
 * apikey::fileValue() returns. modelName carries the model menu's name between the two.
 */
#include "settings/Preferences.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "chat/core/Models.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/MessageBox.h"
#include "platform/ModeTimer.h"
#include "platform/Text.h"
#include "service/DebugTools.h"
#include "settings/ApiKey.h"
#include "settings/core/PreferencesFile.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingsGlobals.h"
#include "settings/core/SettingsCoreGlobals.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace settings {
namespace {

// The "aiModel" value as a menu name, kept apart from CurrentAiModel, which may hold an id or a
// custom model; only resetForTests empties it.
QString& modelName()
{
    static QString name;
    return name;
}

// The pairs as the reader looks them up: keys and values side by side.
struct Lookup {
    QStringList keys;
    QStringList values;

    explicit Lookup(const PrefPairs& pairs)
    {
        for (const auto& pair : pairs) {
            keys.append(pair.key);
            values.append(pair.value);
        }
    }
    // Runs `apply` with the value when the key is there.
    template <class F> bool with(const QString& key, F&& apply) const
    {
        // A negative index means the key is absent: apply is not run and false is returned.
        const int i = Globals::FindIndex(keys, key, int(keys.size()) - 1);
        if (i < 0)
            return false;
        apply(values.at(i));
        return true;
    }
};

// Each rule in the reader's order. A key that is missing leaves its setting as it was, except
// "contextMaxTokens" and "overridePOST".
void applyPairs(const PrefPairs& pairs)
{
    using namespace Globals;
    const Lookup file(pairs);
    file.with(Key::ProxyServer, [](const QString& v) { CurrentProxyServer = v; });
    file.with(Key::UserEmail, [](const QString& v) { CurrentUserEmail = v; });
    file.with(Key::AiModel, [](const QString& v) {
        modelName() = v;
        // A value of two characters or fewer gives the default model's id; a longer name that is
        // not in the table gets ConvertAIModel's fallback.
        CurrentAiModel = v.size() > 2 ? ConvertAIModel(v, false) : chat::defaultModel().id;
    });
    file.with(Key::EnterAsSend, [](const QString& v) { UseEnterAsSend = v; });
    file.with(Key::InitialPrompt, [](const QString& v) { UserPersonality = v.isEmpty() ? u"Default"_s : v; });
    file.with(Key::SpeakResponse, [](const QString& v) { EnableSpeakResponse = v; });
    file.with(Key::MaxTokens, [](const QString& v) { MaxTokens = integerValue(v); });
    // Without the key the context limit becomes the larger of MaxTokens and 4096: 8192 gives 8192,
    // and 2000 gives 4096. It must follow the MaxTokens rule.
    if (!file.with(Key::ContextMaxTokens, [](const QString& v) { ContextMaxTokens = integerValue(v); }))
        ContextMaxTokens = std::max(MaxTokens, 4096);
    SetContextMaxTokens();
    file.with(Key::CurrentTheme, [](const QString& v) { CurrentTheme = v; });
    file.with(Key::TrimConversation, [](const QString& v) { TrimConversation = v; });
    // A malformed number would make the request body invalid.
    file.with(Key::Temperature, [](const QString& v) { Temperature = normaliseTemperature(v); });
    file.with(Key::ConversationFont, [](const QString& v) { ConversationFont = v; });
    file.with(Key::FontSize, [](const QString& v) { FontSize = v; });
    QString fileKey;
    file.with(Key::ApiKey, [&fileKey](const QString& v) { fileKey = v; });
    // Called even when the file has no line, with an empty value, so the keyring read is always
    // due after a load.
    apikey::load(fileKey);
    file.with(Key::Language, [](const QString& v) { Language = v.isEmpty() ? u"English"_s : v; });
    file.with(Key::UserHttpsEndpoint, [](const QString& v) { UserHTTPSEndpoint = v; });
    file.with(Key::UserAiModel, [](const QString& v) { UserAIModel = v; });
    // Needs the proxy and HTTPS endpoint read above; a custom model of two or more characters then
    // replaces the one from "aiModel".
    if (UsesCustomChatEndpoint() && UserAIModel.size() > 1)
        CurrentAiModel = UserAIModel;
    file.with(Key::UserDalleEndpoint, [](const QString& v) { UserDalleEndpoint = v; });
    file.with(Key::OverridePost, [](const QString& v) { OverridePOST = v; });
    // Any value Text::isTrue does not accept, including one kept from before when the key is
    // missing, becomes "False".
    if (!Text::isTrue(OverridePOST))
        OverridePOST = u"False"_s;
    file.with(Key::Charset, [](const QString& v) { UserCharset = v; });
    file.with(Key::CustomPrompt, [](const QString& v) { CustomPrompt = v; });
}

QString checkText(const QCheckBox* box) { return box->isChecked() ? u"True"_s : u"False"_s; }

// A menu without a chosen row keeps its setting: filling the window found no row for it, and the user can't
// choose "no row", so it was not touched.
QString chosenText(const QComboBox* menu, const QString& setting)
{
    return menu->currentIndex() < 0 ? setting : menu->currentText();
}

} // namespace

void CreatePreferencesFile()
{
    auto read = readPreferencesFile();
    if (!read.exists) {
        read.pairs = newFilePairs();
        writePreferencesFile(read.pairs, IfFailed::Keep, nullptr, [](const QString& error) {
            if (!error.isEmpty())
                Ui::MsgBox(u"The preferences file could not be created: %1"_s.arg(error));
        });
    } else if (!read.error.isEmpty()) {
        // Never overwritten on a guess: the file stays as it is and this run uses the defaults.
        read.pairs = newFilePairs();
        Ui::MsgBox(u"The preferences file could not be read: %1. The default settings are used "
                   "until it can be read again."_s.arg(read.error));
    }
    // Reached in all three cases: the file's pairs, the defaults just written, or the defaults
    // after a read error.
    applyPairs(read.pairs);
}

QString storedModelName() { return modelName(); }

void resetForTests()
{
    apikey::resetForTests();
    modelName().clear();
}

} // namespace settings

namespace Globals {

// Copies the window's controls into Globals, then stores them. The key in force is taken before
// APIKey is overwritten, so apikey::save can tell whether the field changed.
void UpdatePreferences()
{
    using namespace settings;
    PreferencesWindow& w = PreferencesWindow::instance();
    const QString keyBefore = APIKey;

    CurrentProxyServer = w.proxyServerInput->text();
    CurrentUserEmail = w.UserEmailInput->text();
    // The token fields' text is written to the file as typed; the globals get integerValue of it
    // further down.
    const QString tokensText = w.TokensValue->text();
    const QString contextText = w.ContextTokensValue->text();
    CurrentTheme = chosenText(w.ThemeDropDown, CurrentTheme);
    ConversationFont = chosenText(w.ConversationFontMenu, ConversationFont);
    FontSize = w.FontSizeInput->text();
    APIKey = w.APIKeyInput->text();
    Language = chosenText(w.LangMenu, Language);
    UserCharset = chosenText(w.CharsetMenu, UserCharset);
    UserHTTPSEndpoint = w.customHttpsEndpoint->text();
    UserPersonality = chosenText(w.PersonalityMenu, UserPersonality);
    const QString customModel = w.CustomAIModel->text();
    // UsesCustomChatEndpoint reads the proxy and HTTPS fields copied above, so this line must
    // follow them.
    UserAIModel = UsesCustomChatEndpoint() && customModel.size() > 1 ? customModel : QString();
    UserDalleEndpoint = w.customDalleEndpoint->text();
    // Runs after UserAIModel is set, so a custom model of two or more characters wins over the
    // menu.
    CurrentAiModel = EffectiveChatModel();
    UseEnterAsSend = checkText(w.EnterSendsCheck);
    EnableSpeakResponse = checkText(w.SpeakResponsesCheckbox);
    TrimConversation = w.TrimConvoRadio->isChecked() ? u"True"_s : u"False"_s;
    if (DebugWindowOpen)
        DebugTools::instance().DebugTrimConvo->setChecked(w.TrimConvoRadio->isChecked());
    OverridePOST = checkText(w.OverridePOSTCheckbox);
    MaxTokens = integerValue(tokensText);
    ContextMaxTokens = integerValue(contextText);
    SetContextMaxTokens();
    // A model menu without a chosen row keeps the name loaded from the file.
    modelName() = chosenText(w.aiModelInput, modelName());

    // apikey::save runs before the pairs are built, so apikey::fileValue() already reflects this
    // save.
    if (preferencesFileExists()) {
        apikey::save(APIKey, keyBefore);
        const PrefPairs pairs{
            {Key::ProxyServer, CurrentProxyServer},
            {Key::UserEmail, CurrentUserEmail},
            {Key::AiModel, modelName()},
            {Key::EnterAsSend, UseEnterAsSend},
            {Key::InitialPrompt, UserPersonality},
            {Key::SpeakResponse, EnableSpeakResponse},
            {Key::MaxTokens, tokensText},
            {Key::CurrentTheme, CurrentTheme},
            {Key::TrimConversation, TrimConversation},
            {Key::Temperature, normaliseTemperature(w.TempValue->text())},
            {Key::ConversationFont, ConversationFont},
            {Key::Reserved, QString()},
            {Key::FontSize, FontSize},
            {Key::ApiKey, apikey::fileValue()},
            {Key::Language, Language},
            {Key::UserHttpsEndpoint, UserHTTPSEndpoint},
            // Written whatever the endpoints, so the name survives until an endpoint is set again.
            {Key::UserAiModel, customModel},
            {Key::UserDalleEndpoint, UserDalleEndpoint},
            {Key::OverridePost, OverridePOST},
            {Key::Charset, UserCharset},
            {Key::CustomPrompt, CustomPrompt},
            {Key::ContextMaxTokens, contextText},
        };
        writePreferencesFile(pairs, IfFailed::Forget, nullptr, [](const QString& error) {
            if (!error.isEmpty())
                Ui::MsgBox(u"The settings could not be saved: %1"_s.arg(error));
        });
    } else {
        // The globals above stay changed for this run even though nothing is written.
        Ui::MsgBox(u"Preference file not found. Please restart the application."_s);
    }

    // Runs whether or not the file was written: the HTTPS indicators are hidden and the HTTPS
    // timer is set to repeat.
    HttpsEnabled = false;
    MainWin& main = MainWin::instance();
    main.HttpsStatusIndicator->hide();
    main.SecureTooltip->hide();
    main.SecureTooltipText->hide();
    main.HTTPSTimer->setMode(ModeTimer::Repeating);
    ApplyConversationFieldCharset(UserCharset);
}

} // namespace Globals
