#include "OrvaneTest.h"

#include "platform/widgets/Controls.h"
#include "platform/widgets/Fonts.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A label at a form's frame, as a window places it.
struct PlacedLabel {
    QWidget parent;
    FittedLabel* label{new FittedLabel(&parent)};

    PlacedLabel(QRect frame, const QString& text)
    {
        label->setFont(Fonts::font(u"System"_s, 9));
        label->setGeometry(frame);
        label->setText(text);
    }
};

} // namespace

// A text that fits its frame, on one line or wrapped at its words, is drawn whole; one that doesn't ends its
// last line in "…", each line within the frame, and nothing but what was cut is missing.
TEST(FittedLabelTest, WrapsOrCutsVisibly)
{
    const QString deadline = u"Image request failed: the image server took too long to respond."_s;
    struct Case {
        const char* name;
        QRect frame;
        QString text;
        bool whole;
    };
    const Case cases[] = {
        {"a short counter", {0, 0, 100, 20}, u"34/4096"_s, true},
        {"a long message on two lines", {0, 0, 200, 25}, deadline, true},
        {"a long message on one line", {0, 0, 400, 12}, deadline, true},
        {"two lines' worth in one", {0, 0, 200, 12}, deadline, false},
        {"more than two lines hold", {0, 0, 120, 25}, deadline, false},
        {"one word wider than a line", {0, 0, 30, 12}, u"34/4096000"_s, false},
        {"one word over two lines", {0, 0, 30, 25}, u"34/4096"_s, true},
        {"a trace without spaces", {0, 0, 60, 20}, u"12 sys+u+a+u+a+u+a+u+a+u+a+u"_s, false},
        {"empty", {0, 0, 10, 10}, QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlacedLabel placed(c.frame, c.text);
        FittedLabel& label = *placed.label;
        EXPECT_EQ(label.showsWholeText(), c.whole);
        const QStringList shown = label.shownLines();
        const QFontMetrics metrics(label.font());
        for (const QString& line : shown)
            EXPECT_LE(metrics.horizontalAdvance(line), c.frame.width()) << line.toStdString();
        EXPECT_LE(shown.size() * metrics.lineSpacing() - metrics.leading(), std::max(c.frame.height(), 12));
        // Lines break at spaces or inside a word: compared without the spaces.
        QString joined = shown.join(QString()).remove(u' ');
        const QString text = QString(c.text).remove(u' ');
        if (c.whole) {
            EXPECT_EQ(joined, text);
        } else {
            ASSERT_TRUE(joined.endsWith(u'\u2026'));
            joined.chop(1);
            EXPECT_TRUE(text.startsWith(joined)) << joined.toStdString();
        }
    }
}

// Widened to hold it, a cut text is drawn whole again.
TEST(FittedLabelTest, FollowsItsFrame)
{
    PlacedLabel placed({0, 0, 30, 12}, u"34/4096"_s);
    EXPECT_FALSE(placed.label->showsWholeText());
    placed.label->resize(200, 12);
    EXPECT_TRUE(placed.label->showsWholeText());
    EXPECT_EQ(placed.label->shownLines(), QStringList{u"34/4096"_s});
}
