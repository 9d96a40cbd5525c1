// Fonts and colour themes in their least form: they name (and so create) the same windows, in the same
// order, as the real ones, because start-up relies on it.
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
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace Globals {
namespace {
void setFamily(QWidget* control, const QString& family)
{
    QFont font = control->font();
    font.setFamily(family);
    control->setFont(font);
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
    SecretSettings::instance();
    ImageGenerateWin::instance();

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
    SecretSettings::instance();
    Conversations::instance();
    ConversationWindow::instance();

    if (Text::equals(themeName, u"Dark"_s))
        main.WindowLogo->setPixmap(Pictures::OrvaneLogoDark());
    else if (Text::equals(themeName, u"Default"_s) || Text::equals(themeName, u"Blue Steel"_s) ||
             Text::equals(themeName, u"Drawing Board"_s))
        main.WindowLogo->setPixmap(Pictures::OrvaneLogo());
}

} // namespace Globals
