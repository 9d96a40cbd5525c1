#include "state/Globals.h"
#include "app/MainWin.h"
#include "appearance/core/Themes.h"
#include "chat/ChatGlobals.h"
#include "chat/core/Models.h"
#include "chat/core/Personalities.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"
#include "service/DebugTools.h"
#include "settings/Preferences.h"
#include "settings/core/PreferencesFile.h"
#include "settings/core/SettingsCoreGlobals.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingsGlobals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

using namespace Qt::Literals::StringLiterals;

namespace {

// The preset personalities, without "Custom" (it comes only with a custom prompt).
QStringList personalityNames()
{
    QStringList names;
    for (const auto& personality : chat::personalities())
        if (!personality.prompt.isEmpty())
            names.append(personality.menuName);
    return names;
}

QStringList modelMenuNames()
{
    QStringList names;
    for (const auto& model : chat::chatModels())
        names.append(model.menuName);
    return names;
}

// Rows replaced; no row selected until the settings pick one.
void refill(QComboBox* menu, const QStringList& rows)
{
    menu->clear();
    menu->addItems(rows);
    menu->setCurrentIndex(-1);
}

// The first row equal to the setting ignoring case, else none.
void selectRow(QComboBox* menu, const QString& setting)
{
    menu->setCurrentIndex(menu->findText(setting, Qt::MatchFixedString));
}

QString number(qint32 n) { return QString::number(n); }

void setDebugTrimConvo(bool checked)
{
    if (Globals::DebugWindowOpen)
        DebugTools::instance().DebugTrimConvo->setChecked(checked);
}

} // namespace

namespace Globals {

void CacheFontNames()
{
    if (FontCacheReady)
        return;
    CachedFontNames = QFontDatabase::families();
    FontCacheReady = true;
}

// Filling menus from code must not reach their change handlers: in Qt, emptying and refilling the model
// menu reports a new selection, which would reset the reply limit and the temperature at every opening.
void PopulateMenus()
{
    PreferencesWindow& w = PreferencesWindow::instance();
    const QSignalBlocker personality(w.PersonalityMenu);
    const QSignalBlocker theme(w.ThemeDropDown);
    const QSignalBlocker model(w.aiModelInput);
    const QSignalBlocker font(w.ConversationFontMenu);

    QStringList personalities = personalityNames();
    if (!CustomPrompt.isEmpty())
        personalities.append(u"Custom"_s);
    refill(w.PersonalityMenu, personalities);
    refill(w.ThemeDropDown, appearance::themeNames());
    refill(w.aiModelInput, modelMenuNames());
    CacheFontNames();
    // Rebuilt only when the installed fonts differ in number: the list is long.
    if (w.ConversationFontMenu->count() != CachedFontNames.size())
        refill(w.ConversationFontMenu, CachedFontNames);
}

// A custom model in force is no row of the menu: it shows the model the file names instead, so that a save
// doesn't replace that with the default.
QString ModelMenuRow()
{
    const bool customModel = UsesCustomChatEndpoint() && UserAIModel.size() >= 2;
    const QString modelId = customModel ? ConvertAIModel(settings::storedModelName(), false) : CurrentAiModel;
    const QString row = ConvertAIModel(modelId, true);
    for (const QString& name : modelMenuNames())
        if (Text::equals(name, row))
            return name;
    return {};
}

void SetMenuDefaults()
{
    PreferencesWindow& w = PreferencesWindow::instance();
    const QSignalBlocker model(w.aiModelInput);
    const QSignalBlocker personality(w.PersonalityMenu);
    const QSignalBlocker theme(w.ThemeDropDown);
    const QSignalBlocker font(w.ConversationFontMenu);
    const QSignalBlocker language(w.LangMenu);
    const QSignalBlocker charset(w.CharsetMenu);
    selectRow(w.aiModelInput, ModelMenuRow());
    selectRow(w.PersonalityMenu, UserPersonality);
    selectRow(w.ThemeDropDown, CurrentTheme);
    selectRow(w.ConversationFontMenu, ConversationFont);
    selectRow(w.LangMenu, Language);
    selectRow(w.CharsetMenu, UserCharset);
}

namespace {

const QString TRUE_TEXT = u"True"_s;
const QString FALSE_TEXT = u"False"_s;

// Each fill writes the settings window only when it is built (it fills itself from the settings when it is
// built later) and puts defaults into the settings either way.
void fillAccountFields(PreferencesWindow* w)
{
    if (w) {
        w->UserEmailInput->setText(CurrentUserEmail);
        w->UserEmailInput->setEnabled(true);
        w->customHttpsEndpoint->setText(UserHTTPSEndpoint);
        w->customDalleEndpoint->setText(UserDalleEndpoint);
        w->APIKeyInput->setText(APIKey);
        w->CustomAIModel->setText(UserAIModel);
    }
    CurrentAiModel = EffectiveChatModel();
    if (w)
        w->OverridePOSTCheckbox->setChecked(Text::isTrue(OverridePOST));

    CurrentHiddenUserEmail = CurrentUserEmail.isEmpty() ? u"null"_s : CurrentUserEmail;
    if (CurrentAiModel.size() < 2)
        CurrentAiModel = chat::defaultModel().id;
}

void fillEnterSends(PreferencesWindow* w)
{
    const bool enterSends = EnterSends(UseEnterAsSend);
    if (w)
        w->EnterSendsCheck->setChecked(enterSends);
    if (enterSends) {
        if (!Text::isTrue(UseEnterAsSend))
            UseEnterAsSend = TRUE_TEXT;
    }
}

void fillTrimming(PreferencesWindow* w)
{
    const bool trim = Text::isTrue(TrimConversation);
    const bool shortConvo = Text::equals(TrimConversation, FALSE_TEXT);
    if (w)
        (shortConvo ? w->ShortConvoRadio : w->TrimConvoRadio)->setChecked(true);
    if (trim || shortConvo) {
        setDebugTrimConvo(trim);
        const bool sending = Text::equals(MainWin::instance().SendButton->text(), u"Cancel"_s);
        if (TrimRefresh && TrimSave && !sending) {
            ConversationArray.clear();
            ConversationHistory.clear();
            MainWin::instance().ConversationField->clear();
        }
    } else {
        TrimConversation = TRUE_TEXT;
    }
}

void fillSpeech(PreferencesWindow* w)
{
    const bool speak = Text::isTrue(EnableSpeakResponse);
    if (w)
        w->SpeakResponsesCheckbox->setChecked(speak);
    if (!speak) {
        if (!Text::equals(EnableSpeakResponse, FALSE_TEXT))
            EnableSpeakResponse = FALSE_TEXT;
    }
}

void fillTokenLimits(PreferencesWindow* w)
{
    if (MaxTokens > 0) {
        if (w) {
            w->TokensValue->setText(number(MaxTokens));
            w->ContextTokensValue->setText(number(ContextMaxTokens));
        }
        if (DebugWindowOpen)
            DebugTools::instance().DebugMaxTokens->setText(number(MaxTokens));
    } else {
        SetDefaultTokenLimit();
    }
    // Read now; an image window built later shows the same count.
    const int left = GetImageGenTokens();
    if (ImageGenerateWin* image = ImageGenerateWin::existing())
        image->ImageGenTokens->setText(number(left));
}

void fillFontSize(PreferencesWindow* w)
{
    if (FontSize.isEmpty())
        FontSize = u"12"_s;
    else if (settings::integerValue(FontSize) > 100)
        FontSize = u"100"_s;

    if (w) {
        w->OverridePOSTCheckbox->setChecked(Text::isTrue(OverridePOST));
        w->FontSizeInput->setText(FontSize);
    }
    // A text without a number stays as the setting, but a size below 1 is never handed to the field.
    const int size = settings::integerValue(FontSize);
    QPlainTextEdit* conversation = MainWin::instance().ConversationField;
    if (size >= 1 && conversation->font().pixelSize() != size) {
        QFont font = conversation->font();
        font.setPixelSize(size);
        conversation->setFont(font);
    }
}

} // namespace

void SetDefaultPrefs()
{
    if (!AppValidationDone)
        return;
    PreferencesWindow* w = PreferencesWindow::existing();
    fillAccountFields(w);
    fillEnterSends(w);
    fillTrimming(w);

    if (Temperature.isEmpty())
        Temperature = u"0.2"_s;
    if (w)
        w->TempValue->setText(Temperature);

    SetPromptPrefs();

    if (CurrentTheme.isEmpty())
        CurrentTheme = appearance::themeName(appearance::Theme::Default);

    fillSpeech(w);
    fillTokenLimits(w);
    ApplyConversationFieldCharset(UserCharset);
    ProxyImageGeneration = ServiceEndpoints::imageProxy();
    fillFontSize(w);

    if (CurrentHiddenProxyServer.isEmpty())
        CurrentHiddenProxyServer = ServiceEndpoints::chatProxy();
}

void InitialisePrefsWin()
{
    PopulateMenus();
    LoadingPreferences = true;
    SetMenuDefaults();
    LoadingPreferences = false;
    SetDefaultPrefs();
    PreferencesWindow& w = PreferencesWindow::instance();
    w.proxyServerInput->setText(CurrentProxyServer);
    if (!Text::equals(Language, u"English"_s))
        MainWin::instance().HandleLanguage();
    w.OverridePOSTCheckbox->setEnabled(!w.proxyServerInput->text().isEmpty());
}

void ToggleHiddenFieldVisibility(bool show)
{
    PreferencesWindow& w = PreferencesWindow::instance();
    w.TempLabel->setVisible(show);
    w.TempValue->setVisible(show);
}

} // namespace Globals
