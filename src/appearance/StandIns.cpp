// Fonts and colour themes in their least form: they name (and so create) the same windows, in the same
// order, as the real ones, because start-up relies on it. Of the styling itself only the main window's logo
// and the hidden settings window (background and button fonts) are done here.
#include "app/MainWin.h"
#include "app/Pictures.h"
#include "platform/Controls.h"
#include "appearance/AppearanceGlobals.h"
#include "conversations/ConversationWindow.h"
#include "conversations/Conversations.h"
#include "conversations/NewConversationDialog.h"
#include "imagegen/ImageGenerateWin.h"
#include "platform/Fonts.h"
#include "platform/Text.h"
#include "service/AboutWindow.h"
#include "service/ServerMessageWindow.h"
#include "service/UpdateWindow.h"
#include "settings/PreferencesWindow.h"
#include "settings/SecretSettings.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace Globals {
namespace {
void setFamily(QWidget* control, const QString& family)
{
    QFont font = control->font();
    font.setFamily(family);
    control->setFont(font);
}

// A window's own background colour, or none (the style's) without one.
void setBackground(OrvaneWindow& window, std::optional<QColor> colour)
{
    QWidget* area = window.content();
    if (!colour) {
        area->setAutoFillBackground(false);
        area->setPalette(QPalette());
        return;
    }
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, *colour);
    area->setPalette(palette);
    area->setAutoFillBackground(true);
}
} // namespace

void SetDefaultFonts()
{
    MainWin& main = MainWin::instance();
    PreferencesWindow::instance();
    NewConversationDialog::instance();
    AboutWindow::instance();
    UpdateWindow::instance();
    ServerMessageWindow::instance();
    SecretSettings& secret = SecretSettings::instance();
    ImageGenerateWin::instance();

    setFamily(secret.SaveSecrets, u"System"_s);
    setFamily(secret.Cancel, u"System"_s);
    for (QLabel* control : {main.OrvaneTitle, static_cast<QLabel*>(main.BrackwellLink),
                            static_cast<QLabel*>(main.LowerCopyright), main.VersionLabel})
        setFamily(control, u"Charcoal"_s);
    for (QPushButton* button : {main.PreferencesButton, main.NewChatButton, main.Save, main.SendButton})
        setFamily(button, u"System"_s);
    if (main.ChatPromptInput->font().pixelSize() != 12) {
        QFont font = main.ChatPromptInput->font();
        font.setPixelSize(12);
        main.ChatPromptInput->setFont(font);
    }
}

void RefreshTheme(const QString& themeName)
{
    MainWin& main = MainWin::instance();
    PreferencesWindow::instance();
    AboutWindow::instance();
    ImageGenerateWin::instance();
    SecretSettings& secret = SecretSettings::instance();
    Conversations::instance();
    ConversationWindow::instance();

    if (Text::equals(themeName, u"Dark"_s)) {
        main.WindowLogo->setPixmap(Pictures::OrvaneLogoDark());
        setBackground(secret, QColor(0, 0, 0));
    } else if (Text::equals(themeName, u"Blue Steel"_s)) {
        main.WindowLogo->setPixmap(Pictures::OrvaneLogo());
        setBackground(secret, QColor(153, 153, 204));
    } else if (Text::equals(themeName, u"Default"_s) || Text::equals(themeName, u"Drawing Board"_s)) {
        main.WindowLogo->setPixmap(Pictures::OrvaneLogo());
        setBackground(secret, std::nullopt);
    }
}

} // namespace Globals
