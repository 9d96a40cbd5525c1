#include "settings/PreferencesWindow.h"

#include "state/Globals.h"
#include "platform/widgets/Pictures.h"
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

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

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

void PreferencesWindow::buildForm()
{
    QWidget* root = content();
    QRect pageArea;

    // Every control: named, given its font and placed at its frame (window coordinates) on its page or on the
    // window, through the form like every other window's controls.
    const auto place = [&](auto* control, const char* name, QWidget* parent, QRect frame, int fontSize = 12,
                           const QString& family = SYSTEM) {
        if (parent != root)
            frame.translate(-pageArea.topLeft());
        return this->place(control, QString::fromLatin1(name), frame, Fonts::font(family, fontSize));
    };
    const auto label = [&](const char* name, QWidget* page, QRect frame, const QString& text, int size = 12,
                           Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        auto* l = place(new QLabel(text, page), name, page, frame, size);
        l->setAlignment(align);
        return l;
    };
    const auto note = [&](const char* name, QWidget* page, QRect frame, const QString& text) {
        auto* l = label(name, page, frame, text, 9, Qt::AlignLeft | Qt::AlignTop);
        l->setWordWrap(true);
        return l;
    };
    const auto popup = [&](const char* name, QWidget* page, QRect frame, const QStringList& rows) {
        auto* c = place(new QComboBox(page), name, page, frame);
        c->addItems(rows);
        c->setCurrentIndex(0);
        return c;
    };
    const auto field = [&](const char* name, QWidget* page, QRect frame, const QString& text, int size = 12,
                           const QString& family = SYSTEM) {
        auto* e = place(new QLineEdit(text, page), name, page, frame, size, family);
        e->setFrame(true);
        return e;
    };
    const auto check = [&](const char* name, QWidget* page, QRect frame, const QString& caption) {
        return place(new QCheckBox(caption, page), name, page, frame);
    };
    const auto button = [&](const char* name, QWidget* parent, QRect frame, const QString& caption, int size = 12,
                            const QString& family = SYSTEM) {
        auto* b = place(new QPushButton(caption, parent), name, parent, frame, size, family);
        b->setAutoDefault(false);
        return b;
    };

    PrefTabs = place(new QTabWidget(root), "PrefTabs", root, QRect(-1, 3, 290, 276));
    PrefTabs->setTabPosition(QTabWidget::North);
    const QStringList captions{u"General"_s, u"AI Settings"_s, u"Proxy"_s, u"Misc."_s};
    for (const auto& caption : captions)
        PrefTabs->addTab(new QWidget(PrefTabs), caption);
    // The layers start below the tab bar (never lower than the highest control) and end at the placard.
    const int top = std::min(3 + PrefTabs->tabBar()->sizeHint().height(), 28);
    pageArea = QRect(0, top, DESIGN_SIZE.width(), 277 - top);
    for (int i = 0; i < PageCount; ++i) {
        m_pages[size_t(i)] = new QWidget(root);
        m_pages[size_t(i)]->setGeometry(pageArea);
    }
    QWidget* general = m_pages[General];
    QWidget* ai = m_pages[AiSettings];
    QWidget* proxy = m_pages[Proxy];
    QWidget* misc = m_pages[Misc];

    // Creation order is stacking order.
    UserEmailILabel = label("UserEmailILabel", misc, {19, 39, 248, 20}, u"User Email Address"_s);
    aiModelInput = popup("aiModelInput", ai, {20, 81, 248, 20}, {u"ChatGPT 3.5 Turbo"_s});
    ProxyServerLabel =
        label("ProxyServerLabel", proxy, {25, 80, 100, 20}, u"Chat Endpoint:"_s, 12, Qt::AlignRight | Qt::AlignVCenter);
    aiModelLabel = label("aiModelLabel", ai, {20, 35, 139, 20}, u"AI Model"_s, 11);
    AiModelDescription = note("AiModelDescription", ai, {20, 52, 248, 27},
                              u"You should clear the conversation after switching AI models or "
                              "personalities to avoid strange responses."_s);
    EnterSendsCheck = check("EnterSendsCheck", general, {20, 184, 204, 20}, u"Enter key sends message"_s);
    EnterSendsCheck->setChecked(true);
    SpeakResponsesCheckbox = check("SpeakResponsesCheckbox", general, {20, 162, 204, 20}, u"Speak Responses"_s);
    TokensValue = field("TokensValue", ai, {81, 241, 38, 18}, TokensFormText, 9, CHICAGO);
    MaxTokensLabel = label("MaxTokensLabel", ai, {20, 243, 59, 15}, u"Max Tokens:"_s, 9);
    UserEmailInput = field("UserEmailInput", misc, {19, 63, 248, 22}, {});
    PersonalityMenu = popup("PersonalityMenu", ai, {20, 129, 149, 20}, {u"Default"_s});
    PersonalityLabel = label("PersonalityLabel", ai, {20, 109, 163, 20}, u"Personality:"_s);
    ThemeDropDown = popup("ThemeDropDown", general, {20, 54, 155, 20}, {u"Default"_s});
    StaticText1 = label("StaticText1", general, {20, 33, 100, 20}, u"Theme:"_s);

    Placard1 = place(new QFrame(root), "Placard1", root, QRect(-1, 277, 290, 44));
    Placard1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Placard1->setAutoFillBackground(true);
    preferencesCancel = button("preferencesCancel", root, {122, 289, 69, 20}, u"Cancel"_s, 12, CHICAGO);
    preferencesSave = button("preferencesSave", root, {206, 289, 69, 20}, u"Save"_s, 12, CHICAGO);
    preferencesSave->setDefault(true);

    ShortConvoRadio =
        place(new QRadioButton(u"Shorter Conversation Length"_s, ai), "ShortConvoRadio", ai, QRect(20, 216, 248, 20));
    TrimConvoRadio =
        place(new QRadioButton(u"Trim Oldest Messages"_s, ai), "TrimConvoRadio", ai, QRect(20, 196, 248, 20));
    m_trimGroup = new QButtonGroup(this);
    m_trimGroup->setExclusive(true);
    m_trimGroup->addButton(ShortConvoRadio);
    m_trimGroup->addButton(TrimConvoRadio);
    // Both are declared on; the later one wins.
    ShortConvoRadio->setChecked(true);
    TrimConvoRadio->setChecked(true);
    ConvoManagementLabel = label("ConvoManagementLabel", ai, {20, 158, 248, 20}, u"Conversation Management:"_s);
    TempValue = field("TempValue", ai, {251, 30, 29, 18}, {}, 9);
    TempValue->hide();
    TempLabel = label("TempLabel", ai, {182, 30, 63, 19}, u"Temperature:"_s, 9);
    TempLabel->hide();
    StaticText2 = note("StaticText2", ai, {20, 177, 248, 20}, u"Changing this will clear your current conversation."_s);
    ProxyNote = note("ProxyNote", proxy, {19, 57, 259, 13}, u"See documentation to configure your own proxy server."_s);
    ThemeDescription = note("ThemeDescription", general, {20, 80, 248, 30},
                            u"Most themes are designed for integration with Mac OS Appearance themes."_s);
    ConversationFontMenu = popup("ConversationFontMenu", general, {20, 131, 155, 20}, {u"Default"_s});
    StaticText4 = label("StaticText4", general, {20, 110, 146, 20}, u"Conversation Font:"_s);
    FontSizeInput = field("FontSizeInput", general, {188, 130, 80, 22}, u"10"_s);
    FontSizeLabel = label("FontSizeLabel", general, {188, 110, 80, 20}, u"Font Size:"_s);
    APIKeyLabel = label("APIKeyLabel", proxy, {20, 147, 105, 20}, u"API Key:"_s, 12, Qt::AlignRight | Qt::AlignVCenter);
    LangMenu = popup("LangMenu", general, {20, 232, 114, 20}, {u"English"_s, u"Slovenian"_s});
    LangLabel = label("LangLabel", general, {20, 210, 146, 20}, u"Language:"_s);
    LangNote = note("LangNote", general, {20, 258, 121, 16}, u"Requires an app restart."_s);
    StaticText3 =
        label("StaticText3", proxy, {20, 169, 105, 20}, u"AI Model:"_s, 12, Qt::AlignRight | Qt::AlignVCenter);
    StaticText6 = label("StaticText6", proxy, {19, 39, 170, 20}, u"Custom Proxy Server:"_s);
    StaticText5 =
        label("StaticText5", proxy, {4, 103, 121, 20}, u"HTTPS Endpoint:"_s, 12, Qt::AlignRight | Qt::AlignVCenter);
    StaticText7 =
        label("StaticText7", proxy, {15, 125, 110, 20}, u"Images Endpoint:"_s, 12, Qt::AlignRight | Qt::AlignVCenter);
    OverridePOSTCheckbox = check("OverridePOSTCheckbox", proxy, {15, 201, 253, 20}, u"Force standard POST"_s);
    OverridePOSTCheckbox->setEnabled(false);
    StaticText8 = note("StaticText8", proxy, {34, 222, 235, 35},
                       u"This will break requests if you haven't set your AI service up correctly"_s);
    proxyServerInput = field("proxyServerInput", proxy, {135, 83, 134, 16}, {}, 9);
    customHttpsEndpoint = field("customHttpsEndpoint", proxy, {135, 105, 134, 16}, {}, 9);
    customDalleEndpoint = field("customDalleEndpoint", proxy, {135, 127, 134, 16}, {}, 9);
    APIKeyInput = field("APIKeyInput", proxy, {135, 149, 134, 16}, {}, 9);
    APIKeyInput->setEchoMode(QLineEdit::Password);
    CustomAIModel = field("CustomAIModel", proxy, {135, 171, 134, 16}, {}, 9);

    Separator1 = place(new QFrame(misc), "Separator1", misc, QRect(19, 97, 248, 4));
    Separator1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    StaticText9 = label("StaticText9", misc, {19, 108, 249, 20}, u"More from Brackwell SW:"_s);
    PushButton1 = button("PushButton1", misc, {19, 226, 173, 20}, u"Sign up for Brackwell SW Updates"_s, 9);
    Canvas1 = label("Canvas1", misc, {20, 134, 32, 32}, {});
    Canvas2 = label("Canvas2", misc, {20, 176, 32, 32}, {});
    Canvas1->setPixmap(Pictures::Sumbrel());
    Canvas2->setPixmap(Pictures::Pliskit());
    for (QLabel* canvas : {Canvas1, Canvas2}) {
        canvas->setFocusPolicy(Qt::NoFocus);
        canvas->setScaledContents(true);
    }
    StaticText10 = label("StaticText10", misc, {61, 134, 84, 20}, u"Sumbrel"_s);
    StaticText11 = label("StaticText11", misc, {61, 176, 84, 20}, u"Pliskit"_s);
    StaticText12 = label("StaticText12", misc, {61, 150, 100, 20}, u"A handy little app."_s, 9);
    StaticText13 = label("StaticText13", misc, {61, 192, 174, 20}, u"Another small app for your Mac."_s, 9);
    BevelButton1 = place(new QToolButton(misc), "BevelButton1", misc, QRect(247, 146, 20, 20));
    BevelButton2 = place(new QToolButton(misc), "BevelButton2", misc, QRect(247, 188, 20, 20));
    for (QToolButton* bevel : {BevelButton1, BevelButton2}) {
        bevel->setIcon(Pictures::download());
        bevel->setIconSize(QSize(16, 16));
        bevel->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    StaticText14 = label("StaticText14", general, {147, 210, 97, 20}, u"Character set:"_s);
    CharsetMenu = popup("CharsetMenu", general, {147, 232, 114, 20},
                        {u"Western"_s, u"Japanese"_s, u"Cyrillic"_s, u"Central European"_s});
    CustomPromptButton = button("CustomPromptButton", ai, {186, 129, 82, 20}, u"Custom..."_s);
    ContextTokensLabel = label("ContextTokensLabel", ai, {158, 243, 66, 15}, u"Context Limit:"_s, 9);
    ContextTokensValue = field("ContextTokensValue", ai, {229, 241, 38, 18}, ContextTokensFormText, 9, CHICAGO);

    // The placard and its buttons lie over the pages' lower edge.
    Placard1->raise();
    preferencesCancel->raise();
    preferencesSave->raise();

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

void PreferencesWindow::showEvent(QShowEvent* event)
{
    // Centred over the window it was opened from, else on the screen.
    QWidget* over = QApplication::activeWindow();
    QRect area = over && over != this ? over->frameGeometry()
                                      : (screen() ? screen()->availableGeometry() : QRect(QPoint(), DESIGN_SIZE));
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
    Window<PreferencesWindow>::showEvent(event);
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
