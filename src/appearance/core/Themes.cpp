/*
 * Holds the colour themes and fixed fonts as constant tables and answers lookups over them: names
 * to themes and back, the themed windows and controls, each theme's window background, and a
 * colour for each control. A control's colour comes from its Role: colourOf picks the matching
 * field of the theme's ThemeColours row, and an empty optional means the theme leaves that control
 * alone. Callers keep colours in slots indexed by position in themedWindows() and
 * themedControls(), so inserting or reordering a row moves every slot after it. readableOn
 * compares two colours by their relative luminance.
 */
#include "appearance/core/Themes.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace appearance {
namespace {

using W = WindowId;
using P = Property;
using R = Role;

// Every theme's name, in the order the settings menu lists them.
constexpr std::array<std::pair<QStringView, Theme>, 4> THEME_NAMES{{{u"Default", Theme::Default},
                                                                    {u"Dark", Theme::Dark},
                                                                    {u"Blue Steel", Theme::BlueSteel},
                                                                    {u"Drawing Board", Theme::DrawingBoard}}};

// A window's back-colour slot is its position here. NewConversationDialog, UpdateWindow and
// ServerMessageWindow are absent, so no theme reaches them; they get only fixed fonts.
constexpr std::array THEMED_WINDOWS{W::MainWin,          W::AboutWindow,   W::PreferencesWindow, W::SecretSettings,
                                    W::ImageGenerateWin, W::Conversations, W::ConversationWindow};

// Rows are grouped in Role's order and applied in this order. ImageGenerationStatus appears under
// both Status and TitleAndLabel, so it ends in the title-and-label colour. The rows flagged true
// are the large conversation and prompt fields.
constexpr std::array THEMED_CONTROLS{
    ThemedControl{R::FieldBackground, W::MainWin, "ConversationField", P::FieldBack, true},
    ThemedControl{R::FieldBackground, W::MainWin, "ChatPromptInput", P::FieldBack, true},
    ThemedControl{R::FieldBackground, W::PreferencesWindow, "UserEmailInput", P::FieldBack, false},
    ThemedControl{R::FieldBackground, W::PreferencesWindow, "proxyServerInput", P::FieldBack, false},
    ThemedControl{R::FieldBackground, W::PreferencesWindow, "TokensValue", P::FieldBack, false},
    ThemedControl{R::FieldBackground, W::PreferencesWindow, "ContextTokensValue", P::FieldBack, false},
    ThemedControl{R::FieldBackground, W::ImageGenerateWin, "ImagePrompt", P::FieldBack, false},
    ThemedControl{R::FieldBackground, W::ImageGenerateWin, "CanvasBackground", P::Fill, false},
    ThemedControl{R::FieldBackground, W::ConversationWindow, "ConversationField", P::FieldBack, true},

    ThemedControl{R::FieldText, W::MainWin, "ConversationField", P::FieldText, true},
    ThemedControl{R::FieldText, W::MainWin, "ChatPromptInput", P::FieldText, true},
    ThemedControl{R::FieldText, W::PreferencesWindow, "UserEmailInput", P::FieldText, false},
    ThemedControl{R::FieldText, W::PreferencesWindow, "TempValue", P::FieldText, false},
    ThemedControl{R::FieldText, W::PreferencesWindow, "TokensValue", P::FieldText, false},
    ThemedControl{R::FieldText, W::PreferencesWindow, "ContextTokensValue", P::FieldText, false},
    ThemedControl{R::FieldText, W::PreferencesWindow, "proxyServerInput", P::FieldText, false},
    ThemedControl{R::FieldText, W::ImageGenerateWin, "ImagePrompt", P::FieldText, false},
    ThemedControl{R::FieldText, W::ConversationWindow, "ConversationField", P::FieldText, true},

    ThemedControl{R::Status, W::MainWin, "Status", P::LabelText, false},
    ThemedControl{R::Status, W::ImageGenerateWin, "ImageGenerationStatus", P::LabelText, false},

    ThemedControl{R::Footer, W::MainWin, "LowerCopyright", P::LabelText, false},
    ThemedControl{R::Footer, W::MainWin, "VersionLabel", P::LabelText, false},

    ThemedControl{R::Link, W::MainWin, "BrackwellLink", P::LabelText, false},
    ThemedControl{R::Link, W::AboutWindow, "AboutPublisherLink", P::LabelText, false},
    ThemedControl{R::Link, W::AboutWindow, "TermsOfUseLink", P::LabelText, false},

    ThemedControl{R::TitleAndLabel, W::MainWin, "OrvaneTitle", P::LabelText, false},
    ThemedControl{R::TitleAndLabel, W::MainWin, "ConversationLabel", P::LabelText, false},
    ThemedControl{R::TitleAndLabel, W::MainWin, "SendMessageLabel", P::LabelText, false},
    ThemedControl{R::TitleAndLabel, W::AboutWindow, "AppTitle", P::LabelText, false},
    ThemedControl{R::TitleAndLabel, W::AboutWindow, "AboutVersionLabel", P::LabelText, false},
    ThemedControl{R::TitleAndLabel, W::AboutWindow, "Copyright", P::LabelText, false},
    ThemedControl{R::TitleAndLabel, W::AboutWindow, "AboutText", P::LabelText, false},
    ThemedControl{R::TitleAndLabel, W::AboutWindow, "Other", P::LabelText, false},
    ThemedControl{R::TitleAndLabel, W::ImageGenerateWin, "PromptLabel", P::LabelText, false},
    ThemedControl{R::TitleAndLabel, W::ImageGenerateWin, "ImageGenerationStatus", P::LabelText, false},
    ThemedControl{R::TitleAndLabel, W::ConversationWindow, "ConversationTitle", P::LabelText, false},
};

// The first eight rows belong to the main window, the count FixedFontsOfMainWindow states. A
// main-window row added elsewhere would fall after the prompt's size.
constexpr std::array FIXED_FONTS{
    FixedFont{W::MainWin, "OrvaneTitle", "Charcoal"},
    FixedFont{W::MainWin, "BrackwellLink", "Charcoal"},
    FixedFont{W::MainWin, "PreferencesButton", "System"},
    FixedFont{W::MainWin, "NewChatButton", "System"},
    FixedFont{W::MainWin, "Save", "System"},
    FixedFont{W::MainWin, "SendButton", "System"},
    FixedFont{W::MainWin, "LowerCopyright", "Charcoal"},
    FixedFont{W::MainWin, "VersionLabel", "Charcoal"},
    FixedFont{W::PreferencesWindow, "AiModelDescription", "System"},
    FixedFont{W::PreferencesWindow, "preferencesCancel", "System"},
    FixedFont{W::PreferencesWindow, "preferencesSave", "System"},
    FixedFont{W::PreferencesWindow, "ThemeDescription", "System"},
    FixedFont{W::PreferencesWindow, "TokensValue", "System"},
    FixedFont{W::PreferencesWindow, "ContextTokensValue", "System"},
    FixedFont{W::PreferencesWindow, "ProxyNote", "System"},
    FixedFont{W::PreferencesWindow, "LangNote", "System"},
    FixedFont{W::NewConversationDialog, "NewConvoSave", "System"},
    FixedFont{W::NewConversationDialog, "NewConvoCancel", "System"},
    FixedFont{W::NewConversationDialog, "NewConvoDontSave", "System"},
    FixedFont{W::AboutWindow, "AppTitle", "Charcoal"},
    FixedFont{W::AboutWindow, "AboutVersionLabel", "Charcoal"},
    FixedFont{W::AboutWindow, "Copyright", "System"},
    FixedFont{W::AboutWindow, "AboutPublisherLink", "System"},
    FixedFont{W::AboutWindow, "AboutText", "System"},
    FixedFont{W::AboutWindow, "Other", "System"},
    FixedFont{W::UpdateWindow, "ChangeLogText", "System"},
    FixedFont{W::ServerMessageWindow, "ServerMessageText", "System"},
    FixedFont{W::SecretSettings, "SaveSecrets", "System"},
    FixedFont{W::SecretSettings, "Cancel", "System"},
    FixedFont{W::ImageGenerateWin, "PromptLabel", "System"},
    FixedFont{W::ImageGenerateWin, "GenerateImageButton", "System"},
    FixedFont{W::ImageGenerateWin, "SaveImageButton", "System"},
    FixedFont{W::ImageGenerateWin, "TokensRemainingLabel", "System"},
    FixedFont{W::ImageGenerateWin, "ImageGenTokens", "System"},
    FixedFont{W::ImageGenerateWin, "RestorePreviousButton", "System"},
};

// One theme's row of the table; an empty optional is a cell the theme leaves as it is.
struct ThemeColours {
    QColor fieldBackground;
    QColor fieldText;
    QColor status;
    // Footer is the only optional field, because Drawing Board gives no footer colour. Every other
    // cell a theme skips comes from the exceptions in colourOf.
    std::optional<QColor> footer;
    QColor link;
    QColor titleAndLabel;
};

// Rows are given positionally in field order: field background, field text, status, footer, link,
// title and label.
ThemeColours coloursOf(Theme theme)
{
    const QColor black(0, 0, 0);
    switch (theme) {
    case Theme::Default:
        return {QColor(255, 255, 255), black, black, QColor(153, 153, 153), QColor(0, 75, 255), black};
    case Theme::Dark:
        return {QColor(22, 22, 22),    QColor(47, 255, 140), QColor(210, 210, 210),
                QColor(210, 210, 210), QColor(47, 255, 140), QColor(255, 204, 51)};
    case Theme::BlueSteel:
        return {QColor(212, 255, 246), black, black, QColor(104, 104, 104), QColor(0, 75, 255), black};
    case Theme::DrawingBoard:
        return {QColor(255, 255, 225), black, black, std::nullopt, QColor(0, 75, 255), black};
    }
    // Reached only for a value outside the enum. It gives invalid colours and no footer.
    return {};
}

bool is(const ThemedControl& control, WindowId window, const char* name)
{
    // Matches the window and the exact, case-sensitive control name.
    return control.window == window && QLatin1StringView(control.control) == QLatin1StringView(name);
}

} // namespace

std::optional<Theme> themeNamed(const QString& name)
{
    // The whole string must match, ignoring case: "dark" gives Dark, but "Dark " with a trailing
    // space gives none.
    for (const auto& [themeName, theme] : THEME_NAMES)
        if (name.compare(themeName, Qt::CaseInsensitive) == 0)
            return theme;
    return std::nullopt;
}

QStringList themeNames()
{
    QStringList names;
    for (const auto& row : THEME_NAMES)
        names.append(row.first.toString());
    return names;
}

QString themeName(Theme theme)
{
    for (const auto& [name, named] : THEME_NAMES)
        if (named == theme)
            return name.toString();
    // A value missing from THEME_NAMES gives an empty string, and themeNamed matches no theme to
    // that.
    return {};
}

Logo logoOf(Theme theme) { return theme == Theme::Dark ? Logo::Dark : Logo::Light; }

std::span<const WindowId> themedWindows() { return THEMED_WINDOWS; }

// Default sets no flag and gives the platform's standard fill only to the main window, the
// conversation browser and the viewer. Dark and Blue Steel set the flag and give every window one
// colour. Drawing Board leaves every window as it is.
WindowBackground windowBackground(Theme theme, WindowId window)
{
    using C = WindowBackground::Colour;
    switch (theme) {
    case Theme::Default: {
        const bool standard = window == W::MainWin || window == W::Conversations || window == W::ConversationWindow;
        return {false, standard ? C::PlatformStandard : C::NotSet, {}};
    }
    case Theme::Dark:
        return {true, C::Given, QColor(0, 0, 0)};
    case Theme::BlueSteel:
        return {true, C::Given, QColor(153, 153, 204)};
    case Theme::DrawingBoard:
        return {false, C::NotSet, {}};
    }
    // Out-of-enum fallback: no flag and no colour.
    return {};
}

std::span<const ThemedControl> themedControls() { return THEMED_CONTROLS; }

std::optional<QColor> colourOf(Theme theme, const ThemedControl& control)
{
    // The whole row is rebuilt on each call, so a change in coloursOf reaches every role at once.
    const ThemeColours colours = coloursOf(theme);
    const bool drawingBoard = theme == Theme::DrawingBoard;
    switch (control.role) {
    case Role::FieldBackground:
        return colours.fieldBackground;
    case Role::FieldText:
        // Drawing Board leaves the viewer's conversation text uncoloured. The main window's field
        // of the same name still takes the colour, because the window must match too.
        if (drawingBoard && is(control, W::ConversationWindow, "ConversationField"))
            return std::nullopt;
        return colours.fieldText;
    case Role::Status:
        return colours.status;
    case Role::Footer:
        return colours.footer;
    case Role::Link:
        return colours.link;
    case Role::TitleAndLabel:
        // Likewise, the viewer's title keeps its own colour under Drawing Board.
        if (drawingBoard && is(control, W::ConversationWindow, "ConversationTitle"))
            return std::nullopt;
        return colours.titleAndLabel;
    }
    return std::nullopt;
}

// Under Dark this is not black, so an unthemed black label on Dark's black background switches to
// it.
QColor textColourOf(Theme theme) { return coloursOf(theme).titleAndLabel; }

bool readableOn(const QColor& foreground, const QColor& background)
{
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](float channel) {
            // Converts a 0-to-1 channel to linear light. Very small values scale straight down;
            // larger ones follow the 2.4 power curve.
            return channel <= 0.03928f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
        };
        // toRgb gives RGB channels for a colour specified in another model.
        const QColor rgb = colour.toRgb();
        return 0.2126f * linear(rgb.redF()) + 0.7152f * linear(rgb.greenF()) + 0.0722f * linear(rgb.blueF());
    };
    const float a = luminance(foreground);
    const float b = luminance(background);
    // The 0.05 offsets keep the ratio finite, and the max/min order makes argument order
    // irrelevant. Black on white gives 1.05 / 0.05 = 21, so it reads. Black on black gives 0.05 /
    // 0.05 = 1, so it does not.
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f) >= 3.0f;
}

std::span<const FixedFont> fixedFonts() { return FIXED_FONTS; }

} // namespace appearance
