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
