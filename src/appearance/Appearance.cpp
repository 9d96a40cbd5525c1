// The fixed fonts and the colour themes, applied from their tables to the windows' named controls.
#include "appearance/AppearanceGlobals.h"

#include "app/MainWin.h"
#include "platform/widgets/Pictures.h"
#include "appearance/core/Themes.h"
#include "conversations/ConversationWindow.h"
#include "conversations/Conversations.h"
#include "conversations/NewConversationDialog.h"
#include "imagegen/ImageGenerateWin.h"
#include "service/AboutWindow.h"
#include "service/ServerMessageWindow.h"
#include "service/UpdateWindow.h"
#include "settings/PreferencesWindow.h"
#include "settings/SecretSettings.h"

#include <QLabel>
#include <QMetaObject>
#include <QVariant>

using namespace Qt::Literals::StringLiterals;

namespace {

using appearance::WindowId;

// Naming a window creates it (hidden) when it doesn't exist yet; its open step runs first.
OrvaneWindow& windowOf(WindowId id)
{
    switch (id) {
    case WindowId::MainWin:
        return MainWin::instance();
    case WindowId::AboutWindow:
        return AboutWindow::instance();
    case WindowId::PreferencesWindow:
        return PreferencesWindow::instance();
    case WindowId::SecretSettings:
        return SecretSettings::instance();
    case WindowId::ImageGenerateWin:
        return ImageGenerateWin::instance();
    case WindowId::Conversations:
        return Conversations::instance();
    case WindowId::ConversationWindow:
        return ConversationWindow::instance();
    case WindowId::NewConversationDialog:
        return NewConversationDialog::instance();
    case WindowId::UpdateWindow:
        return UpdateWindow::instance();
    case WindowId::ServerMessageWindow:
        break;
    }
    return ServerMessageWindow::instance();
}

// A control by its name on its window; none when the window's form has no such control.
QWidget* controlOf(WindowId window, const char* name)
{
    return windowOf(window).findChild<QWidget*>(QString::fromLatin1(name));
}

void setColour(QWidget* control, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = control->palette();
    palette.setColor(role, colour);
    control->setPalette(palette);
}

// A shape of ours has a fill colour; any other widget is filled through its palette.
void setFill(QWidget* shape, const QColor& colour)
{
    if (shape->metaObject()->indexOfProperty("fillColor") >= 0) {
        shape->setProperty("fillColor", colour);
        return;
    }
    setColour(shape, QPalette::Window, colour);
    shape->setAutoFillBackground(true);
}

void apply(const appearance::ThemedControl& themed, const QColor& colour)
{
    QWidget* control = controlOf(themed.window, themed.control);
    if (!control)
        return;
    using appearance::Property;
    switch (themed.property) {
    case Property::FieldBack:
    case Property::FieldText: {
        const auto role = themed.property == Property::FieldBack ? QPalette::Base : QPalette::Text;
        if (!themed.onlyWhenDifferent || control->palette().color(role) != colour)
            setColour(control, role, colour);
        break;
    }
    case Property::LabelText:
        setColour(control, QPalette::WindowText, colour);
        break;
    case Property::Fill:
        setFill(control, colour);
        break;
    }
}

} // namespace

namespace Globals {

void SetDefaultFonts()
{
    const auto rows = appearance::fixedFonts();
    const auto setFamily = [](const appearance::FixedFont& row) {
        QWidget* control = controlOf(row.window, row.control);
        if (!control)
            return;
        QFont font = control->font();
        font.setFamily(QString::fromLatin1(row.family));
        control->setFont(font);
    };
    for (std::size_t i = 0; i < appearance::FixedFontsOfMainWindow; ++i)
        setFamily(rows[i]);
    QWidget* prompt = MainWin::instance().ChatPromptInput;
    if (prompt->font().pixelSize() != appearance::PromptTextSize) {
        QFont font = prompt->font();
        font.setPixelSize(appearance::PromptTextSize);
        prompt->setFont(font);
    }
    for (std::size_t i = appearance::FixedFontsOfMainWindow; i < rows.size(); ++i)
        setFamily(rows[i]);
}

void RefreshTheme(const QString& themeName)
{
    const std::optional<appearance::Theme> theme = appearance::themeNamed(themeName);
    if (!theme)
        return;
    MainWin::instance().WindowLogo->setPixmap(
        appearance::logoOf(*theme) == appearance::Logo::Dark ? Pictures::OrvaneLogoDark() : Pictures::OrvaneLogo());
    for (const WindowId id : appearance::themedWindows()) {
        const appearance::WindowBackground background = appearance::windowBackground(*theme, id);
        OrvaneWindow& window = windowOf(id);
        window.setHasBackColor(background.flag);
        if (background.colour == appearance::WindowBackground::Colour::PlatformStandard)
            window.setBackColor(OrvaneWindow::standardWindowFill());
        else if (background.colour == appearance::WindowBackground::Colour::Given)
            window.setBackColor(background.given);
    }
    for (const appearance::ThemedControl& themed : appearance::themedControls())
        if (const std::optional<QColor> colour = appearance::colourOf(*theme, themed))
            apply(themed, *colour);
}

} // namespace Globals
