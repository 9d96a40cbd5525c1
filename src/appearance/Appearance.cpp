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

// Runs `fill` on the window now when it exists, or when it is first built: a window nobody has opened yet is
// not built just to be filled.
template <class W> void fillWindow(const std::function<void(OrvaneWindow&)>& fill)
{
    W::whenBuilt([fill](W& window) { fill(window); });
}

void withWindow(WindowId id, const std::function<void(OrvaneWindow&)>& fill)
{
    switch (id) {
    case WindowId::MainWin:
        fill(MainWin::instance());
        return;
    case WindowId::AboutWindow:
        return fillWindow<AboutWindow>(fill);
    case WindowId::PreferencesWindow:
        return fillWindow<PreferencesWindow>(fill);
    case WindowId::SecretSettings:
        return fillWindow<SecretSettings>(fill);
    case WindowId::ImageGenerateWin:
        return fillWindow<ImageGenerateWin>(fill);
    case WindowId::Conversations:
        return fillWindow<Conversations>(fill);
    case WindowId::ConversationWindow:
        return fillWindow<ConversationWindow>(fill);
    case WindowId::NewConversationDialog:
        return fillWindow<NewConversationDialog>(fill);
    case WindowId::UpdateWindow:
        return fillWindow<UpdateWindow>(fill);
    case WindowId::ServerMessageWindow:
        return fillWindow<ServerMessageWindow>(fill);
    }
}

// A control by its name on a window; none when the window's form has no such control.
QWidget* controlOf(OrvaneWindow& window, const char* name)
{
    return window.findChild<QWidget*>(QString::fromLatin1(name));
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

void apply(OrvaneWindow& window, const appearance::ThemedControl& themed, const QColor& colour)
{
    QWidget* control = controlOf(window, themed.control);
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

void setFamily(OrvaneWindow& window, const appearance::FixedFont& row)
{
    QWidget* control = controlOf(window, row.control);
    if (!control)
        return;
    QFont font = control->font();
    font.setFamily(QString::fromLatin1(row.family));
    control->setFont(font);
}

} // namespace

namespace Globals {

void SetDefaultFonts()
{
    const auto rows = appearance::fixedFonts();
    const auto setFamilyOf = [](const appearance::FixedFont& row) {
        withWindow(row.window, [row](OrvaneWindow& window) { setFamily(window, row); });
    };
    for (std::size_t i = 0; i < appearance::FixedFontsOfMainWindow; ++i)
        setFamilyOf(rows[i]);
    QWidget* prompt = MainWin::instance().ChatPromptInput;
    if (prompt->font().pixelSize() != appearance::PromptTextSize) {
        QFont font = prompt->font();
        font.setPixelSize(appearance::PromptTextSize);
        prompt->setFont(font);
    }
    for (std::size_t i = appearance::FixedFontsOfMainWindow; i < rows.size(); ++i)
        setFamilyOf(rows[i]);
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
        withWindow(id, [background](OrvaneWindow& window) {
            window.setHasBackColor(background.flag);
            if (background.colour == appearance::WindowBackground::Colour::PlatformStandard)
                window.setBackColor(OrvaneWindow::standardWindowFill());
            else if (background.colour == appearance::WindowBackground::Colour::Given)
                window.setBackColor(background.given);
        });
    }
    for (const appearance::ThemedControl& themed : appearance::themedControls()) {
        if (const std::optional<QColor> colour = appearance::colourOf(*theme, themed))
            withWindow(themed.window,
                       [themed, colour = *colour](OrvaneWindow& window) { apply(window, themed, colour); });
    }
}

} // namespace Globals
