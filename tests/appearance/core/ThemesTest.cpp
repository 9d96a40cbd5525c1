#include "appearance/core/Themes.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using appearance::Theme;

// A theme is named in any mix of cases, but only by its whole name.
TEST(ThemesTest, NamesMatchWholeIgnoringCase)
{
    const struct {
        QString name;
        std::optional<Theme> theme;
    } cases[] = {
        {u"Default"_s, Theme::Default},
        {u"dARK"_s, Theme::Dark},
        {u"blue steel"_s, Theme::BlueSteel},
        {u"DRAWING BOARD"_s, Theme::DrawingBoard},
        {u"Dark "_s, std::nullopt},
        {u" Dark"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"BlueSteel"_s, std::nullopt},
        {u"Night"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(appearance::themeNamed(c.name), c.theme);
    }
}

// The settings menu lists every theme once, in this order, each by the name that selects it.
TEST(ThemesTest, MenuNamesSelectTheirThemes)
{
    const QStringList expected{u"Default"_s, u"Dark"_s, u"Blue Steel"_s, u"Drawing Board"_s};
    EXPECT_EQ(appearance::themeNames(), expected);
    for (const Theme theme : {Theme::Default, Theme::Dark, Theme::BlueSteel, Theme::DrawingBoard}) {
        const QString name = appearance::themeName(theme);
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(expected.contains(name));
        EXPECT_EQ(appearance::themeNamed(name), theme);
    }
}

// Text is readable on a background when the two differ enough in lightness, whatever their hue.
TEST(ThemesTest, ReadableColourPairs)
{
    const struct {
        const char* name;
        QColor text, back;
        bool readable;
    } cases[] = {
        {"black on black", QColor(0, 0, 0), QColor(0, 0, 0), false},
        {"black on a dark grey", QColor(0, 0, 0), QColor(22, 22, 22), false},
        {"white on white", QColor(255, 255, 255), QColor(255, 255, 255), false},
        {"yellow on white", QColor(255, 255, 0), QColor(255, 255, 255), false},
        {"black on blue steel", QColor(0, 0, 0), QColor(153, 153, 204), true},
        {"black on the standard fill", QColor(0, 0, 0), QColor(239, 239, 239), true},
        {"dark title colour on black", QColor(255, 204, 51), QColor(0, 0, 0), true},
        {"black on dark title colour", QColor(0, 0, 0), QColor(255, 204, 51), true},
        {"pure blue on black", QColor(0, 0, 255), QColor(0, 0, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(appearance::readableOn(c.text, c.back), c.readable);
    }
}
