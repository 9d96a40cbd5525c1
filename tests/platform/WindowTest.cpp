#include "OrvaneTest.h"

#include "platform/widgets/Window.h"

#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

int constructed = 0;

class Inner;

// Names itself and a second window inside its own open step.
class Outer : public Window<Outer> {
public:
    Outer() : Window<Outer>({100, 80})
    {
        ++constructed;
        field = new QLineEdit(u"from the form"_s, content());
        field->setObjectName(u"field"_s);
    }
    void Event_Open() override;

    QLineEdit* field;
    int opens = 0;
    Outer* namedInsideOpen = nullptr;
};

// Names the window whose open step created it.
class Inner : public Window<Inner> {
public:
    Inner() : Window<Inner>({50, 50}) { setVisibleWhenCreated(true); }
    void Event_Open() override { outerSeen = &Outer::instance(); }

    Outer* outerSeen = nullptr;
};

void Outer::Event_Open()
{
    ++opens;
    namedInsideOpen = &Outer::instance();
    Inner::instance();
}

class WindowTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        constructed = 0;
    }
};

} // namespace

// A window named inside its own open step is the one being opened: built once, opened once; a window
// created inside that open step sees it too, and is shown when its layout is visible.
TEST_F(WindowTest, NamingInsideTheOpenStepGivesTheWindowBeingOpened)
{
    Outer& outer = Outer::instance();
    EXPECT_EQ(constructed, 1);
    EXPECT_EQ(outer.opens, 1);
    EXPECT_EQ(outer.namedInsideOpen, &outer);
    ASSERT_NE(Inner::existing(), nullptr);
    EXPECT_EQ(Inner::existing()->outerSeen, &outer);
    EXPECT_TRUE(Inner::existing()->isVisible());
    EXPECT_FALSE(outer.isVisible());
    EXPECT_EQ(&Outer::instance(), &outer);
    EXPECT_EQ(constructed, 1);
}

// Closing ends the instance: the next naming builds a fresh one from the form and opens it again.
// Hiding keeps the instance and its state.
TEST_F(WindowTest, CloseForgetsTheWindowHideKeepsIt)
{
    Outer& first = Outer::instance();
    first.field->setText(u"edited"_s);
    first.show();
    first.hide();
    EXPECT_EQ(&Outer::instance(), &first);
    EXPECT_EQ(first.opens, 1);
    EXPECT_EQ(first.field->text(), u"edited"_s);

    first.close();
    EXPECT_EQ(Outer::existing(), nullptr);
    drainEvents();
    Outer& second = Outer::instance();
    EXPECT_EQ(constructed, 2);
    EXPECT_EQ(second.opens, 1);
    EXPECT_EQ(second.field->text(), u"from the form"_s);
}

// Anchors: both opposite edges stretch, one edge moves with it, none keeps the place.
TEST(AnchoredFormTest, FramesFollowTheirAnchors)
{
    struct Case {
        const char* anchors;
        QRect expected;
    };
    const QRect design(10, 20, 30, 40);
    const QSize designSize(100, 100), now(150, 130); // 50 wider, 30 taller
    const Case cases[] = {
        {"", {10, 20, 30, 40}},   {"LT", {10, 20, 30, 40}},   {"R", {60, 20, 30, 40}},
        {"B", {10, 50, 30, 40}},  {"RB", {60, 50, 30, 40}},   {"LR", {10, 20, 80, 40}},
        {"TB", {10, 20, 30, 70}}, {"LTRB", {10, 20, 80, 70}}, {"LRB", {10, 50, 80, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchors);
        EXPECT_EQ(AnchoredForm::frameFor(design, anchorsFrom(c.anchors), designSize, now), c.expected);
        EXPECT_EQ(AnchoredForm::frameFor(design, anchorsFrom(c.anchors), designSize, designSize), design);
    }
}
