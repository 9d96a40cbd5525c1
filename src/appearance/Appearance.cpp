// The fixed fonts and the colour themes, applied from their tables to the windows' named controls.
#include "appearance/AppearanceGlobals.h"

#include "app/MainWin.h"
#include "state/Globals.h"
#include "platform/widgets/Pictures.h"
#include "platform/widgets/Shape.h"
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

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QMetaObject>
#include <QVariant>

#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

using appearance::WindowId;

// The window of that id if it is built: the appearance reaches only windows that exist, and each window takes
// it again when it is built (ApplyAppearance).
OrvaneWindow* existingWindow(WindowId id)
{
    switch (id) {
    case WindowId::MainWin:
        return MainWin::existing();
    case WindowId::AboutWindow:
        return AboutWindow::existing();
    case WindowId::PreferencesWindow:
        return PreferencesWindow::existing();
    case WindowId::SecretSettings:
        return SecretSettings::existing();
    case WindowId::ImageGenerateWin:
        return ImageGenerateWin::existing();
    case WindowId::Conversations:
        return Conversations::existing();
    case WindowId::ConversationWindow:
        return ConversationWindow::existing();
    case WindowId::NewConversationDialog:
        return NewConversationDialog::existing();
    case WindowId::UpdateWindow:
        return UpdateWindow::existing();
    case WindowId::ServerMessageWindow:
        return ServerMessageWindow::existing();
    }
    return nullptr;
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

void setPromptSize(MainWin& main)
{
    QWidget* prompt = main.ChatPromptInput;
    if (prompt->font().pixelSize() == appearance::PromptTextSize)
        return;
    QFont font = prompt->font();
    font.setPixelSize(appearance::PromptTextSize);
    prompt->setFont(font);
}

// The fixed fonts of one window, in the table's order (the prompt's size after the main window's rows).
void setFixedFonts(OrvaneWindow& window, WindowId id)
{
    for (const appearance::FixedFont& row : appearance::fixedFonts())
        if (row.window == id)
            setFamily(window, row);
    if (id == WindowId::MainWin)
        setPromptSize(static_cast<MainWin&>(window));
}

// Where the theme's colours are kept in Globals::ThemeColours: first one back colour per themed window, then
// one colour per themed control, in the tables' order. An invalid colour is a cell no theme has set yet.
std::optional<std::size_t> backSlot(WindowId id)
{
    const auto windows = appearance::themedWindows();
    const auto found = std::find(windows.begin(), windows.end(), id);
    if (found == windows.end())
        return std::nullopt;
    return std::size_t(found - windows.begin());
}

std::size_t controlSlot(std::size_t index) { return appearance::themedWindows().size() + index; }

QList<QColor>& themeColours()
{
    const auto size = qsizetype(appearance::themedWindows().size() + appearance::themedControls().size());
    if (Globals::ThemeColours.size() != size)
        Globals::ThemeColours = QList<QColor>(size);
    return Globals::ThemeColours;
}

// Keeps what the theme sets, so a window built later takes the theme in force, and what an earlier theme set
// where this one leaves a cell alone.
void keepTheme(appearance::Theme theme)
{
    Globals::ThemeInForce = appearance::themeName(theme);
    QList<QColor>& colours = themeColours();
    for (const WindowId id : appearance::themedWindows()) {
        const appearance::WindowBackground background = appearance::windowBackground(theme, id);
        if (background.colour == appearance::WindowBackground::Colour::PlatformStandard)
            colours[qsizetype(*backSlot(id))] = OrvaneWindow::standardWindowFill();
        else if (background.colour == appearance::WindowBackground::Colour::Given)
            colours[qsizetype(*backSlot(id))] = background.given;
    }
    const auto controls = appearance::themedControls();
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (const std::optional<QColor> colour = appearance::colourOf(theme, controls[i]))
            colours[qsizetype(controlSlot(i))] = *colour;
}

void setBackground(OrvaneWindow& window, WindowId id, appearance::Theme theme)
{
    const std::optional<std::size_t> slot = backSlot(id);
    if (!slot)
        return;
    window.setHasBackColor(appearance::windowBackground(theme, id).flag);
    if (const QColor colour = themeColours()[qsizetype(*slot)]; colour.isValid())
        window.setBackColor(colour);
}

void setLogo(MainWin& main, appearance::Theme theme)
{
    main.WindowLogo->setPixmap(appearance::logoOf(theme) == appearance::Logo::Dark ? Pictures::OrvaneLogoDark()
                                                                                   : Pictures::OrvaneLogo());
}

bool isThemed(WindowId id, const QString& control)
{
    for (const appearance::ThemedControl& themed : appearance::themedControls())
        if (themed.window == id && control == QLatin1StringView(themed.control))
            return true;
    return false;
}

// The layout's text colour of a control the theme had to recolour, so a theme that leaves it readable puts
// it back.
constexpr char LAYOUT_COLOUR[] = "orvaneLayoutColour";

// What a control is read on: the nearest filled widget it lies in, or the window's background; none when it
// lies over a tab panel, which draws its own pane whatever the theme.
std::optional<QColor> backgroundUnder(const OrvaneWindow& window, QWidget* control)
{
    QWidget* content = window.content();
    QWidget* onContent = control;
    for (QWidget* above = control; above && above != content; above = above->parentWidget()) {
        if (above->autoFillBackground())
            return above->palette().color(QPalette::Window);
        onContent = above;
    }
    const QPoint centre = control->mapTo(content, control->rect().center());
    for (QObject* child : content->children()) {
        if (child == onContent)
            break;
        const auto* panel = qobject_cast<QTabWidget*>(child);
        if (panel && panel->isVisibleTo(content) && panel->geometry().contains(centre))
            return std::nullopt;
    }
    return window.hasBackColor() ? window.backColor() : OrvaneWindow::standardWindowFill();
}

// The controls the theme's role table leaves alone keep their layout colours, except where the window's
// background would make them unreadable (black labels on the dark theme's black): those take the theme's
// text colour, and get their own colour back under a theme where it reads.
void keepReadable(OrvaneWindow& window, WindowId id, appearance::Theme theme)
{
    const QColor text = appearance::textColourOf(theme);
    for (QWidget* control : window.content()->findChildren<QWidget*>()) {
        auto* shape = qobject_cast<Shape*>(control);
        const bool wordsOnTheWindow = qobject_cast<QLabel*>(control) || qobject_cast<QCheckBox*>(control) ||
                                      qobject_cast<QRadioButton*>(control) || qobject_cast<QGroupBox*>(control);
        const QString name = control->objectName();
        if ((!shape && !wordsOnTheWindow) || name.isEmpty() || name.startsWith(u"qt_"_s))
            continue;
        // The role table gives a shape its fill only; its border is the layout's.
        if (!shape && isThemed(id, name))
            continue;
        if (shape && shape->borderWidth() == 0)
            continue;
        const QVariant kept = control->property(LAYOUT_COLOUR);
        const QColor layout = kept.isValid() ? kept.value<QColor>()
                              : shape        ? shape->borderColor()
                                             : control->palette().color(QPalette::WindowText);
        const std::optional<QColor> under = backgroundUnder(window, control);
        const bool readable = !under || appearance::readableOn(layout, *under);
        if (readable && !kept.isValid())
            continue;
        const QColor colour = readable ? layout : text;
        if (shape)
            shape->setBorder(colour, shape->borderWidth());
        else
            setColour(control, QPalette::WindowText, colour);
        control->setProperty(LAYOUT_COLOUR, readable ? QVariant() : QVariant(layout));
    }
}

// The theme in force on one window: what a theme gives it when applied, or what the window takes as it is
// built (then every cell kept, also those the last theme left alone).
void applyTheme(OrvaneWindow& window, WindowId id, appearance::Theme theme, bool onlyWhatThisThemeSets)
{
    if (id == WindowId::MainWin)
        setLogo(static_cast<MainWin&>(window), theme);
    setBackground(window, id, theme);
    const auto controls = appearance::themedControls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].window != id)
            continue;
        if (onlyWhatThisThemeSets && !appearance::colourOf(theme, controls[i]))
            continue;
        if (const QColor colour = themeColours()[qsizetype(controlSlot(i))]; colour.isValid())
            apply(window, controls[i], colour);
    }
    keepReadable(window, id, theme);
}

} // namespace

namespace Globals {

void SetDefaultFonts()
{
    DefaultFontsSet = true;
    const auto ids = {WindowId::MainWin,        WindowId::PreferencesWindow, WindowId::NewConversationDialog,
                      WindowId::AboutWindow,    WindowId::UpdateWindow,      WindowId::ServerMessageWindow,
                      WindowId::SecretSettings, WindowId::ImageGenerateWin};
    for (const WindowId id : ids)
        if (OrvaneWindow* window = existingWindow(id))
            setFixedFonts(*window, id);
}

void RefreshTheme(const QString& themeName)
{
    const std::optional<appearance::Theme> theme = appearance::themeNamed(themeName);
    if (!theme)
        return;
    keepTheme(*theme);
    for (const WindowId id : appearance::themedWindows())
        if (OrvaneWindow* window = existingWindow(id))
            applyTheme(*window, id, *theme, true);
}

void ApplyAppearance(OrvaneWindow& window, WindowId id)
{
    if (DefaultFontsSet)
        setFixedFonts(window, id);
    if (!backSlot(id))
        return; // a window no theme reaches
    if (const std::optional<appearance::Theme> theme = appearance::themeNamed(ThemeInForce))
        applyTheme(window, id, *theme, false);
}

} // namespace Globals
