#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

// The colour themes and the fixed fonts as data: which windows and controls they reach, in which order, and
// the values each theme gives. Applying them to widgets is the appearance library's job.
namespace appearance {

// The windows a theme or the fixed fonts reach, each through its single instance.
enum class WindowId {
    MainWin,
    AboutWindow,
    PreferencesWindow,
    SecretSettings,
    ImageGenerateWin,
    Conversations,
    ConversationWindow,
    NewConversationDialog,
    UpdateWindow,
    ServerMessageWindow,
};

enum class Theme { Default, Dark, BlueSteel, DrawingBoard };

// The theme of that name, compared ignoring case; the whole name must match. None for any other name.
std::optional<Theme> themeNamed(const QString& name);
// Every theme's name, in the order the settings menu lists them.
QStringList themeNames();
QString themeName(Theme theme);

enum class Logo { Light, Dark };
Logo logoOf(Theme theme);

// The themed windows, in the order a theme reaches them (and so creates the missing ones).
std::span<const WindowId> themedWindows();

// A window's background under a theme: the has-back-colour flag, and the back colour unless the theme
// leaves it as it is.
struct WindowBackground {
    enum class Colour { NotSet, PlatformStandard, Given };
    bool flag{false};
    Colour colour{Colour::NotSet};
    QColor given;
};
WindowBackground windowBackground(Theme theme, WindowId window);

// The roles of the controls, in the order they are set (status before title and label, so a control with
// both ends in the title colour).
enum class Role { FieldBackground, FieldText, Status, Footer, Link, TitleAndLabel };

enum class Property {
    FieldBack, // back colour of an edit field
    FieldText, // text colour of an edit field
    LabelText, // text colour of a static text
    Fill,      // fill colour of a rectangle
};

struct ThemedControl {
    Role role;
    WindowId window;
    const char* control;
    Property property;
    // The large text fields are written only when their colour differs from the theme's.
    bool onlyWhenDifferent;
};
// Every themed control with its role, in the order of application.
std::span<const ThemedControl> themedControls();

// The colour a theme gives the control in its role; none where the theme leaves it as it is.
std::optional<QColor> colourOf(Theme theme, const ThemedControl& control);

// The colour a theme gives its titles and labels: what an unthemed label (or border) takes where the theme's
// window background would leave it unreadable.
QColor textColourOf(Theme theme);
// Whether text (or a thin line) in `foreground` can be read on `background`: their contrast ratio, as the
// usual relative-luminance formula gives it, is at least 3:1.
bool readableOn(const QColor& foreground, const QColor& background);

// The fixed fonts: the font family each control gets, in the order of application. The prompt field's
// text size is set between the main window's rows and the others.
struct FixedFont {
    WindowId window;
    const char* control;
    const char* family;
};
std::span<const FixedFont> fixedFonts();
// How many rows of fixedFonts() belong to the main window and come before the prompt size.
inline constexpr std::size_t FixedFontsOfMainWindow = 8;
inline constexpr int PromptTextSize = 12;

} // namespace appearance
