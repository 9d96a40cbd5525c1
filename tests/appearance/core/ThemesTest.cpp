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
