// The application's style defers the menu bar's overflow icons to their first use: they look just as the
// platform style's own, and nothing else about the style changes.
#include "platform/widgets/Style.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

TEST(Style, OverflowIconsLookAsThePlatformStylesOwn)
{
    const QString kind = QApplication::style()->name();
    const QPalette palette = QApplication::palette();
    Style::install();
    std::unique_ptr<QStyle> plain(QStyleFactory::create(kind));
    ASSERT_TRUE(plain);
    EXPECT_EQ(QApplication::palette(), palette);
    for (const QStyle::StandardPixmap icon :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_MessageBoxWarning}) {
        const QIcon ours = QApplication::style()->standardIcon(icon);
        const QIcon theirs = plain->standardIcon(icon);
        EXPECT_FALSE(ours.isNull());
        for (const int size : {8, 16, 32})
            EXPECT_EQ(ours.pixmap(size).toImage(), theirs.pixmap(size).toImage()) << icon << " at " << size;
    }
}
