// The main window opening and closing, its language, and its buttons, links and indicators.
#include "app/App.h"
#include "app/MainGlobals.h"
#include "state/Globals.h"
#include "app/MainWin.h"
#include "appearance/AppearanceGlobals.h"
#include "settings/PreferencesWindow.h"
#include "app/MenuCommands.h"
#include "chat/ChatGlobals.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/MessageBox.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"
#include "platform/widgets/WebPages.h"
#include "settings/ApiKey.h"
#include "settings/SecretSettings.h"
#include "settings/SettingsGlobals.h"
#include "usage/UsageGlobals.h"
#include "usage/UsageWin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QSize OPEN_SIZE{430, 403};

void setPixelSize(QWidget* control, int pixels)
{
    QFont font = control->font();
    font.setPixelSize(pixels);
    control->setFont(font);
}

} // namespace

void MainWin::Event_Open()
{
    // The window can't be made smaller than designed.
    setContentMinimumSize(contentSize());
    setContentSize(OPEN_SIZE);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const double left = area.width() / 2.0 - width() / 2.0;
        const double top = area.height() / 2.0 - height() / 2.0;
        move(area.x() + int(std::floor(left)), area.y() + int(std::floor(top)));
    }

    // The first load of the settings, once per run.
    if (!App::instance().AppInitialised) {
        CreatePreferencesFile();
        // The keyring's libraries load when the window is up; a Send before that waits for the key.
        m_waitingForFirstIdle = true;
        whenShownAndIdle([this] {
            settings::apikey::readNow();
            m_waitingForFirstIdle = false;
            for (auto& then : std::exchange(m_afterFirstIdle, {}))
                then();
        });
        // The settings window fills its menus when it is built: nothing shows them before.
        Globals::SetDefaultPrefs();
        Globals::SetMaxTokens();
        App::instance().AppInitialised = true;
    }

    ChatPromptInput->setFocus();
    if (!Text::equals(Globals::Language, u"English"_s))
        HandleLanguage();
    Globals::ApplyConversationFieldCharset(Globals::UserCharset);
}

void MainWin::afterFirstIdle(std::function<void()> then)
{
    if (m_waitingForFirstIdle)
        m_afterFirstIdle.push_back(std::move(then));
    else
        then();
}

void MainWin::ApplyCurrentState() { Globals::ApplyAppearance(*this, appearance::WindowId::MainWin); }

// Closing the main window ends the program, whatever other window is still open.
void MainWin::Event_Close() { Globals::QuitProgram(); }

namespace Globals {

namespace {
QString unsavedConversationNote()
{
    return u"The last conversation could not be saved and is lost when Orvane quits."_s + CR + CR +
           QDir::toNativeSeparators(UnsavedConversationFile);
}
} // namespace

// The writes behind the window are finished when the loop ends (App settles them at quit).
void QuitProgram()
{
    if (UnsavedConversationFile.isEmpty()) {
        QCoreApplication::quit();
        return;
    }
    Ui::MsgBox(unsavedConversationNote(), [] { QCoreApplication::quit(); });
}

void QuitWithoutAsking()
{
    if (!UnsavedConversationFile.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(unsavedConversationNote().replace(CR, u"\n"_s)));
    QCoreApplication::quit();
}

} // namespace Globals

bool MainWin::Event_KeyDown(QKeyEvent*) { return false; }

// There is no way back: English captions return with the next start.
void MainWin::HandleLanguage()
{
    if (!Text::equals(Globals::Language, u"Slovenian"_s))
        return;
    NewChatButton->setText(u"Novi pogovor"_s);
    Save->setText(u"Shrani pogovor"_s);
    SendButton->setText(u"Po\u03c0lji"_s);
    for (QWidget* button : {static_cast<QWidget*>(NewChatButton), static_cast<QWidget*>(Save),
                            static_cast<QWidget*>(SendButton), static_cast<QWidget*>(PreferencesButton)})
        setPixelSize(button, 9);
    ConversationLabel->setText(u"Pogovor"_s);
    SendMessageLabel->setText(u"Po\u03c0lji sporo\u00cbilo"_s);
    PreferencesButton->setText(u"Nastavitve"_s);
}

bool MainWin::PreferencesButton_MouseDown(QMouseEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier)
        Globals::ToggleHiddenFieldVisibility(true);
    return false;
}

void MainWin::PreferencesButton_Action() { MenuCommands::Preferences(); }

void MainWin::NewChatButton_Action() { MenuCommands::NewChat(); }

void MainWin::Save_Action() { MenuCommands::SaveChat(); }

void MainWin::UsageButton_Action()
{
    Globals::ShowUsageDetails();
    UsageWin::instance().show();
}

void MainWin::ConversationsButton_Action() { MenuCommands::ViewConversations(); }

bool MainWin::ImageGenerateButton_MouseDown(QMouseEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier)
        ImageGenerateWin::instance().TestImage->setVisible(true);
    return false;
}

void MainWin::ImageGenerateButton_Action()
{
    Globals::InitialiseImageGenWin();
    ImageGenerateWin& window = ImageGenerateWin::instance();
    window.show();
    window.raise();
    if (!Globals::GeneratedImage.isNull())
        Globals::RenderGeneratedImage(window.DummyCanvas, window.ImageCanvas, Globals::GeneratedImage);
    if (Globals::ImageGenMaxTokens > 0)
        window.GenerateImageButton->setEnabled(true);
}

bool MainWin::BrackwellLink_MouseDown()
{
    WebPages::openAddress(ServiceEndpoints::makerWebPage({}));
    return false;
}

bool MainWin::LowerCopyright_MouseDown()
{
    Globals::SetDefaultPrefs();
    // A second click brings an open window forward.
    SecretSettings::instance().ShowInFront();
    return false;
}

void MainWin::HttpsStatusIndicator_MouseEnter()
{
    if (!Globals::HttpsEnabled)
        return;
    SecureTooltip->show();
    SecureTooltipText->show();
}

void MainWin::HttpsStatusIndicator_MouseExit()
{
    if (!Globals::HttpsEnabled)
        return;
    SecureTooltip->hide();
    SecureTooltipText->hide();
}
