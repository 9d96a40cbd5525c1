#include "settings/PreferencesWindow.h"

#include "state/Globals.h"
#include "platform/widgets/Pictures.h"
#include "app/MainWin.h"
#include "appearance/AppearanceGlobals.h"
#include "chat/ChatGlobals.h"
#include "chat/core/Models.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Keyboard.h"
#include "platform/widgets/MessageBox.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"
#include "platform/widgets/WebPages.h"
#include "settings/CustomPromptWin.h"
#include "settings/core/PreferencesFile.h"
#include "settings/SettingsGlobals.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

#include <type_traits>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace {

const QSize DESIGN_SIZE(288, 320);
const QString SYSTEM = u"System"_s;
const QString CHICAGO = u"Chicago"_s;

// The keys a numeric field takes: digits (and "." where asked), Backspace, Return, Escape and the arrows.
// Ctrl combinations pass too, so the clipboard and undo keys keep working; the filter sees typed keys only.
bool isNumericKey(const QKeyEvent* key, bool point)
{
    if (key->modifiers() & Qt::ControlModifier)
        return true;
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        break;
    }
    const QString text = key->text();
    if (text.size() != 1)
        return false;
    const QChar c = text.front();
    return (c >= u'0' && c <= u'9') || (point && c == u'.');
}

// A page of the maker's web site: the host that serves the notice file, with the given path. Only a web
// address is handed to the desktop; the host comes from a settings file, so it is checked.
void openMakerPage(const QString& path)
{
    QUrl page(ServiceEndpoints::noticeFile());
    page.setPath(path);
    page.setQuery(QString());
    page.setFragment(QString());
    const QString address = page.toString();
    if (WebPages::isWebAddress(address))
        WebPages::openAddress(address);
}

} // namespace

PreferencesWindow::PreferencesWindow() : Window<PreferencesWindow>(DESIGN_SIZE)
{
    setWindowTitle(u"Settings"_s);
    setPlacement(Placement::CentredOverParent);
    // A document window without close, zoom or minimise buttons; it never resizes.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setContentMinimumSize(DESIGN_SIZE);
    setContentMaximumSize(DESIGN_SIZE);
    setObjectName(u"PreferencesWindow"_s);
    setAnswersSharedCommands(true);
    setCarriesMenuBar(true);
    buildForm();
    PrefTabs_Open();
}

PreferencesWindow::~PreferencesWindow() = default;

// One control of the form: the member it is kept in (its type is the control's), its name, the page it sits on
// (or the window), its frame in window coordinates, its text or caption, a popup's rows and its font.
struct PreferencesWindow::FormRow {
    template <class T> using Member = T* PreferencesWindow::*;
    std::variant<Member<QLabel>, Member<QComboBox>, Member<QLineEdit>, Member<QCheckBox>, Member<QRadioButton>,
                 Member<QPushButton>, Member<QToolButton>, Member<QFrame>>
        member;
    const char* name;
    int page; // a Page, or OnWindow
    QRect frame;
    QString text{};
    QStringList rows{};
    int size = 12;
    QString family = SYSTEM;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
};

namespace {
using W = PreferencesWindow;
constexpr Qt::Alignment RIGHT = Qt::AlignRight | Qt::AlignVCenter;
} // namespace

// The form in creation order, which is stacking order (and the order Tab walks).
std::vector<PreferencesWindow::FormRow> PreferencesWindow::formRows()
{
    // Small print: 9 points, wrapped, from the top.
    const auto note = [](FormRow::Member<QLabel> member, const char* name, int page, QRect frame,
                         const QString& text) -> FormRow {
        return {member, name, page, frame, text, {}, 9, SYSTEM, Qt::AlignLeft | Qt::AlignTop, true};
    };
    return {
        {&W::UserEmailILabel, "UserEmailILabel", Misc, {19, 39, 248, 20}, u"User Email Address"_s},
        {&W::aiModelInput, "aiModelInput", AiSettings, {20, 81, 248, 20}, {}, {u"ChatGPT 3.5 Turbo"_s}},
        {&W::ProxyServerLabel,
         "ProxyServerLabel",
         Proxy,
         {25, 80, 100, 20},
         u"Chat Endpoint:"_s,
         {},
         12,
         SYSTEM,
         RIGHT},
        {&W::aiModelLabel, "aiModelLabel", AiSettings, {20, 35, 139, 20}, u"AI Model"_s, {}, 11},
        note(&W::AiModelDescription, "AiModelDescription", AiSettings, {20, 52, 248, 27},
             u"You should clear the conversation after switching AI models or "
             "personalities to avoid strange responses."_s),
        {&W::EnterSendsCheck, "EnterSendsCheck", General, {20, 184, 204, 20}, u"Enter key sends message"_s},
        {&W::SpeakResponsesCheckbox, "SpeakResponsesCheckbox", General, {20, 162, 204, 20}, u"Speak Responses"_s},
        {&W::TokensValue, "TokensValue", AiSettings, {81, 241, 38, 18}, W::TokensFormText, {}, 9, CHICAGO},
        {&W::MaxTokensLabel, "MaxTokensLabel", AiSettings, {20, 243, 59, 15}, u"Max Tokens:"_s, {}, 9},
        {&W::UserEmailInput, "UserEmailInput", Misc, {19, 63, 248, 22}},
        {&W::PersonalityMenu, "PersonalityMenu", AiSettings, {20, 129, 149, 20}, {}, {u"Default"_s}},
        {&W::PersonalityLabel, "PersonalityLabel", AiSettings, {20, 109, 163, 20}, u"Personality:"_s},
        {&W::ThemeDropDown, "ThemeDropDown", General, {20, 54, 155, 20}, {}, {u"Default"_s}},
        {&W::StaticText1, "StaticText1", General, {20, 33, 100, 20}, u"Theme:"_s},

        {&W::Placard1, "Placard1", OnWindow, {-1, 277, 290, 44}},
        {&W::preferencesCancel, "preferencesCancel", OnWindow, {122, 289, 69, 20}, u"Cancel"_s, {}, 12, CHICAGO},
        {&W::preferencesSave, "preferencesSave", OnWindow, {206, 289, 69, 20}, u"Save"_s, {}, 12, CHICAGO},

        {&W::ShortConvoRadio, "ShortConvoRadio", AiSettings, {20, 216, 248, 20}, u"Shorter Conversation Length"_s},
        {&W::TrimConvoRadio, "TrimConvoRadio", AiSettings, {20, 196, 248, 20}, u"Trim Oldest Messages"_s},
        {&W::ConvoManagementLabel,
         "ConvoManagementLabel",
         AiSettings,
         {20, 158, 248, 20},
         u"Conversation Management:"_s},
        {&W::TempValue, "TempValue", AiSettings, {251, 30, 29, 18}, {}, {}, 9},
        {&W::TempLabel, "TempLabel", AiSettings, {182, 30, 63, 19}, u"Temperature:"_s, {}, 9},
        note(&W::StaticText2, "StaticText2", AiSettings, {20, 177, 248, 20},
             u"Changing this will clear your current conversation."_s),
        note(&W::ProxyNote, "ProxyNote", Proxy, {19, 57, 259, 13},
             u"See documentation to configure your own proxy server."_s),
        note(&W::ThemeDescription, "ThemeDescription", General, {20, 80, 248, 30},
             u"Most themes are designed for integration with Mac OS Appearance themes."_s),
        {&W::ConversationFontMenu, "ConversationFontMenu", General, {20, 131, 155, 20}, {}, {u"Default"_s}},
        {&W::StaticText4, "StaticText4", General, {20, 110, 146, 20}, u"Conversation Font:"_s},
        {&W::FontSizeInput, "FontSizeInput", General, {188, 130, 80, 22}, u"10"_s},
        {&W::FontSizeLabel, "FontSizeLabel", General, {188, 110, 80, 20}, u"Font Size:"_s},
        {&W::APIKeyLabel, "APIKeyLabel", Proxy, {20, 147, 105, 20}, u"API Key:"_s, {}, 12, SYSTEM, RIGHT},
        {&W::LangMenu, "LangMenu", General, {20, 232, 114, 20}, {}, {u"English"_s, u"Slovenian"_s}},
        {&W::LangLabel, "LangLabel", General, {20, 210, 146, 20}, u"Language:"_s},
        note(&W::LangNote, "LangNote", General, {20, 258, 121, 16}, u"Requires an app restart."_s),
        {&W::StaticText3, "StaticText3", Proxy, {20, 169, 105, 20}, u"AI Model:"_s, {}, 12, SYSTEM, RIGHT},
        {&W::StaticText6, "StaticText6", Proxy, {19, 39, 170, 20}, u"Custom Proxy Server:"_s},
        {&W::StaticText5, "StaticText5", Proxy, {4, 103, 121, 20}, u"HTTPS Endpoint:"_s, {}, 12, SYSTEM, RIGHT},
        {&W::StaticText7, "StaticText7", Proxy, {15, 125, 110, 20}, u"Images Endpoint:"_s, {}, 12, SYSTEM, RIGHT},
        {&W::OverridePOSTCheckbox, "OverridePOSTCheckbox", Proxy, {15, 201, 253, 20}, u"Force standard POST"_s},
        note(&W::StaticText8, "StaticText8", Proxy, {34, 222, 235, 35},
             u"This will break requests if you haven't set your AI service up correctly"_s),
        {&W::proxyServerInput, "proxyServerInput", Proxy, {135, 83, 134, 16}, {}, {}, 9},
        {&W::customHttpsEndpoint, "customHttpsEndpoint", Proxy, {135, 105, 134, 16}, {}, {}, 9},
        {&W::customDalleEndpoint, "customDalleEndpoint", Proxy, {135, 127, 134, 16}, {}, {}, 9},
        {&W::APIKeyInput, "APIKeyInput", Proxy, {135, 149, 134, 16}, {}, {}, 9},
        {&W::CustomAIModel, "CustomAIModel", Proxy, {135, 171, 134, 16}, {}, {}, 9},

        {&W::Separator1, "Separator1", Misc, {19, 97, 248, 4}},
        {&W::StaticText9, "StaticText9", Misc, {19, 108, 249, 20}, u"More from Brackwell SW:"_s},
        {&W::PushButton1, "PushButton1", Misc, {19, 226, 173, 20}, u"Sign up for Brackwell SW Updates"_s, {}, 9},
        {&W::Canvas1, "Canvas1", Misc, {20, 134, 32, 32}},
        {&W::Canvas2, "Canvas2", Misc, {20, 176, 32, 32}},
        {&W::StaticText10, "StaticText10", Misc, {61, 134, 84, 20}, u"Sumbrel"_s},
        {&W::StaticText11, "StaticText11", Misc, {61, 176, 84, 20}, u"Pliskit"_s},
        {&W::StaticText12, "StaticText12", Misc, {61, 150, 100, 20}, u"A handy little app."_s, {}, 9},
        {&W::StaticText13, "StaticText13", Misc, {61, 192, 174, 20}, u"Another small app for your Mac."_s, {}, 9},
        {&W::BevelButton1, "BevelButton1", Misc, {247, 146, 20, 20}},
        {&W::BevelButton2, "BevelButton2", Misc, {247, 188, 20, 20}},
        {&W::StaticText14, "StaticText14", General, {147, 210, 97, 20}, u"Character set:"_s},
        {&W::CharsetMenu,
         "CharsetMenu",
         General,
         {147, 232, 114, 20},
         {},
         {u"Western"_s, u"Japanese"_s, u"Cyrillic"_s, u"Central European"_s}},
        {&W::CustomPromptButton, "CustomPromptButton", AiSettings, {186, 129, 82, 20}, u"Custom..."_s},
        {&W::ContextTokensLabel, "ContextTokensLabel", AiSettings, {158, 243, 66, 15}, u"Context Limit:"_s, {}, 9},
        {&W::ContextTokensValue,
         "ContextTokensValue",
         AiSettings,
         {229, 241, 38, 18},
         W::ContextTokensFormText,
         {},
         9,
         CHICAGO},
    };
}

void PreferencesWindow::buildForm()
{
    buildPages();
    for (const FormRow& row : formRows())
        placeControl(row);
    setInitialStates();
    dressControls();
    connectHandlers();
}

// The tab panel, and a transparent layer per page over its page area.
void PreferencesWindow::buildPages()
{
    QWidget* root = content();
    PrefTabs = place(new QTabWidget(root), u"PrefTabs"_s, QRect(-1, 3, 290, 276), Fonts::font(SYSTEM, 12));
    PrefTabs->setTabPosition(QTabWidget::North);
    const QStringList captions{u"General"_s, u"AI Settings"_s, u"Proxy"_s, u"Misc."_s};
    for (const auto& caption : captions)
        PrefTabs->addTab(new QWidget(PrefTabs), caption);
    // The layers start below the tab bar (never lower than the highest control) and end at the placard.
    const int top = std::min(3 + PrefTabs->tabBar()->sizeHint().height(), 28);
    const QRect pageArea(0, top, DESIGN_SIZE.width(), 277 - top);
    for (int i = 0; i < PageCount; ++i) {
        m_pages[size_t(i)] = new QWidget(root);
        m_pages[size_t(i)]->setGeometry(pageArea);
    }
}

// A control of the table: made on its page or on the window, named, given its font and placed through the form
// like every other window's controls (a page's controls relative to their layer).
void PreferencesWindow::placeControl(const FormRow& row)
{
    QWidget* parent = row.page == OnWindow ? content() : m_pages[size_t(row.page)];
    const QRect frame = row.page == OnWindow ? row.frame : row.frame.translated(-parent->pos());
    const QFont font = Fonts::font(row.family, row.size);
    std::visit(
        [&](auto member) {
            using Control = std::remove_pointer_t<std::remove_reference_t<decltype(this->*member)>>;
            Control* control = nullptr;
            if constexpr (std::is_same_v<Control, QLabel>) {
                control = new QLabel(row.text, parent);
                control->setAlignment(row.align);
                if (row.wrap)
                    control->setWordWrap(true);
            } else if constexpr (std::is_same_v<Control, QComboBox>) {
                control = new QComboBox(parent);
                control->addItems(row.rows);
                control->setCurrentIndex(0);
            } else if constexpr (std::is_same_v<Control, QLineEdit>) {
                control = new QLineEdit(row.text, parent);
                control->setFrame(true);
            } else if constexpr (std::is_same_v<Control, QPushButton>) {
                control = new QPushButton(row.text, parent);
                control->setAutoDefault(false);
            } else if constexpr (std::is_same_v<Control, QCheckBox> || std::is_same_v<Control, QRadioButton>) {
                control = new Control(row.text, parent);
            } else {
                control = new Control(parent);
            }
            this->*member = place(control, QString::fromLatin1(row.name), frame, font);
        },
        row.member);
}

// What the controls hold before the settings fill them.
void PreferencesWindow::setInitialStates()
{
    EnterSendsCheck->setChecked(true);
    preferencesSave->setDefault(true);
    m_trimGroup = new QButtonGroup(this);
    m_trimGroup->setExclusive(true);
    m_trimGroup->addButton(ShortConvoRadio);
    m_trimGroup->addButton(TrimConvoRadio);
    // Both are declared on; the later one wins.
    ShortConvoRadio->setChecked(true);
    TrimConvoRadio->setChecked(true);
    TempValue->hide();
    TempLabel->hide();
    OverridePOSTCheckbox->setEnabled(false);
    APIKeyInput->setEchoMode(QLineEdit::Password);
}

// Frames, pictures and icons.
void PreferencesWindow::dressControls()
{
    Placard1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Placard1->setAutoFillBackground(true);
    Separator1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Canvas1->setPixmap(Pictures::Sumbrel());
    Canvas2->setPixmap(Pictures::Pliskit());
    for (QLabel* canvas : {Canvas1, Canvas2}) {
        canvas->setFocusPolicy(Qt::NoFocus);
        canvas->setScaledContents(true);
    }
    for (QToolButton* bevel : {BevelButton1, BevelButton2}) {
        bevel->setIcon(Pictures::download());
        bevel->setIconSize(QSize(16, 16));
        bevel->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // The placard and its buttons lie over the pages' lower edge.
    Placard1->raise();
    preferencesCancel->raise();
    preferencesSave->raise();
}

void PreferencesWindow::connectHandlers()
{
    connect(PrefTabs, &QTabWidget::currentChanged, this, &PreferencesWindow::showPage);
    PrefTabs->setCurrentIndex(General);
    showPage(General);

    connect(aiModelInput, &QComboBox::currentIndexChanged, this, [this] { aiModelInput_Change(); });
    connect(CharsetMenu, &QComboBox::currentIndexChanged, this, [this] { CharsetMenu_Change(); });
    connect(preferencesCancel, &QPushButton::clicked, this, [this] { preferencesCancel_Action(); });
    connect(preferencesSave, &QPushButton::clicked, this, [this] { preferencesSave_Action(); });
    connect(TrimConvoRadio, &QRadioButton::pressed, this, [this] { TrimConvoRadio_MouseDown(); });
    connect(ShortConvoRadio, &QRadioButton::pressed, this, [this] { ShortConvoRadio_MouseDown(); });
    connect(proxyServerInput, &QLineEdit::textChanged, this, [this] { proxyServerInput_TextChange(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(BevelButton1, &QToolButton::clicked, this, [this] { BevelButton1_Action(); });
    connect(BevelButton2, &QToolButton::clicked, this, [this] { BevelButton2_Action(); });
    connect(CustomPromptButton, &QPushButton::clicked, this, [this] { CustomPromptButton_Action(); });
    for (QLineEdit* filtered : {TokensValue, ContextTokensValue, FontSizeInput, TempValue})
        filtered->installEventFilter(this);
}

void PreferencesWindow::showPage(int index)
{
    for (int i = 0; i < PageCount; ++i)
        m_pages[size_t(i)]->setVisible(i == index);
}

void PreferencesWindow::Event_Open()
{
    // A window made again after start-up (after a Cancel closed the last one) is filled from the settings
    // at once, so nothing ever reads the form's placeholder rows as if they were the user's choice.
    if (Globals::AppValidationDone)
        Globals::InitialisePrefsWin();
}

void PreferencesWindow::ApplyCurrentState()
{
    // Built before the start-up step fills it (the main window has read the settings by then), the window
    // still shows the settings' choices in its menus.
    if (!Globals::AppValidationDone && MainWin::existing()) {
        Globals::PopulateMenus();
        Globals::LoadingPreferences = true;
        Globals::SetMenuDefaults();
        Globals::LoadingPreferences = false;
    }
    // The limits in force, as start-up (or a save) left them.
    if (Globals::MaxTokens > 0)
        TokensValue->setText(QString::number(Globals::MaxTokens));
    if (Globals::ContextMaxTokens > 0)
        ContextTokensValue->setText(QString::number(Globals::ContextMaxTokens));
    Globals::ApplyAppearance(*this, appearance::WindowId::PreferencesWindow);
}

void PreferencesWindow::Event_Close()
{
    Globals::ToggleHiddenFieldVisibility(false);
    TokensValue->setText(QString::number(Globals::MaxTokens));
    ContextTokensValue->setText(QString::number(Globals::ContextMaxTokens));
}

// Return and Escape push the default and cancel buttons. Ctrl+W (held right now) hides the window: the
// instance and every field stay, and the close step does not run.
bool PreferencesWindow::Event_KeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_W) {
        if (Keyboard::Now() & Qt::ControlModifier)
            hide();
        return false;
    }
    return Keyboard::PushDialogButton(event, preferencesSave, preferencesCancel);
}

bool PreferencesWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == TokensValue)
            return TokensValue_KeyDown(key);
        if (watched == ContextTokensValue)
            return ContextTokensValue_KeyDown(key);
        if (watched == FontSizeInput)
            return FontSizeInput_KeyDown(key);
        if (watched == TempValue)
            return TempValue_KeyDown(key);
    }
    return Window<PreferencesWindow>::eventFilter(watched, event);
}

void PreferencesWindow::PrefTabs_Open()
{
    Globals::TrimRefresh = false;
    Globals::TrimSave = false;
}

void PreferencesWindow::proxyServerInput_TextChange()
{
    OverridePOSTCheckbox->setEnabled(!proxyServerInput->text().isEmpty());
}

void PreferencesWindow::preferencesSave_Action()
{
    // The reply limit against the model in force before this save.
    Globals::SetMaxTokens();
    if (proxyServerInput->text().isEmpty()) {
        OverridePOSTCheckbox->setChecked(false);
        Globals::CurrentHiddenProxyServer = ServiceEndpoints::chatProxy();
    }
    if (!Text::equals(TempValue->text(), Globals::Temperature)) {
        TempValue->setText(settings::clampTemperature(TempValue->text()));
        Globals::Temperature = TempValue->text();
    }
    Globals::TrimSave = true;
    Globals::UpdatePreferences();
    // Again with the model just saved, so a limit above its cap is never sent.
    Globals::SetMaxTokens();
    Globals::RefreshTheme(Globals::CurrentTheme);
    Globals::SetDefaultPrefs();
    Globals::TrimRefresh = false;
    Globals::TrimSave = false;
    Globals::ToggleHiddenFieldVisibility(false);
    hide();
}

// Nothing is written or restored; the close step puts the limits in force back into the fields.
void PreferencesWindow::preferencesCancel_Action()
{
    Globals::ToggleHiddenFieldVisibility(false);
    TokensValue->setText(QString::number(Globals::MaxTokens));
    close();
}

// The model's own reply limit and temperature apply at once, before any Save.
void PreferencesWindow::aiModelInput_Change()
{
    if (Globals::LoadingPreferences)
        return;
    Globals::SetDefaultTokenLimit();
    const QString chosen = aiModelInput->currentText();
    for (const auto& model : chat::chatModels()) {
        if (Text::equals(chosen, model.menuName)) {
            Globals::Temperature = u"1"_s;
            break;
        }
    }
}

bool PreferencesWindow::TokensValue_KeyDown(QKeyEvent* key)
{
    if (closesOnCtrlW(key))
        return true;
    return !isNumericKey(key, false);
}

bool PreferencesWindow::ContextTokensValue_KeyDown(QKeyEvent* key)
{
    if (closesOnCtrlW(key))
        return true;
    return !isNumericKey(key, false);
}

bool PreferencesWindow::FontSizeInput_KeyDown(QKeyEvent* key) { return !isNumericKey(key, false); }

bool PreferencesWindow::TempValue_KeyDown(QKeyEvent* key) { return !isNumericKey(key, true); }

// Ctrl+W typed into a token field closes the window (the close step runs), where elsewhere it only hides it.
bool PreferencesWindow::closesOnCtrlW(QKeyEvent* key)
{
    if (key->key() != Qt::Key_W || !(Keyboard::Now() & Qt::ControlModifier))
        return false;
    close();
    return true;
}

bool PreferencesWindow::TrimConvoRadio_MouseDown()
{
    Globals::TrimRefresh = true;
    return false;
}

bool PreferencesWindow::ShortConvoRadio_MouseDown()
{
    Globals::TrimRefresh = true;
    return false;
}

// A script charset needs a font that has its characters; the choice itself is kept either way.
void PreferencesWindow::CharsetMenu_Change()
{
    const QString stored = Globals::UserCharset.trimmed();
    const QString chosen = CharsetMenu->currentText();
    if (!stored.isEmpty() && Text::equals(stored, chosen))
        return;
    struct Warning {
        const char* charset;
        const char* text;
        const char* example;
    };
    static const Warning warnings[] = {
        {"Japanese", "Japanese character encoding only works if you set a font that supports Japanese characters.",
         "E.g. 'Osaka'"},
        {"Cyrillic", "Cyrillic character encoding only works if you set a font that supports cyrillic characters.",
         "E.g. 'Bastion'"},
        {"Central European",
         "Central European character encoding only works if you set a font that supports Central European "
         "characters.",
         "E.g. 'Geneva CE'"},
    };
    for (const auto& w : warnings) {
        if (Text::equals(chosen, QString::fromLatin1(w.charset))) {
            Ui::MsgBox(QString::fromLatin1(w.text) + Globals::CR + Globals::CR + QString::fromLatin1(w.example));
            return;
        }
    }
}

void PreferencesWindow::CustomPromptButton_Action() { CustomPromptWin::instance().ShowInFront(); }

void PreferencesWindow::PushButton1_Action() { openMakerPage(u"/sign-up"_s); }
void PreferencesWindow::BevelButton1_Action() { openMakerPage(u"/sumbrel"_s); }
void PreferencesWindow::BevelButton2_Action() { openMakerPage(u"/pliskit"_s); }
