#include "OrvaneTest.h"

#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Window.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>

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

// A window of its own placement rule.
class Placed : public Window<Placed> {
public:
    Placed() : Window<Placed>({300, 200}) {}
};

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

// The rules at work on the test screen (800 x 600): centred on it; centred over a small window near its
// corner but kept on it; a window the program moved off the screen comes back onto it.
TEST_F(WindowTest, WindowsArePlacedByTheirRuleAndKeptOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GE(screen.width(), 400);
    ASSERT_GE(screen.height(), 300);

    Placed& placed = Placed::instance();
    placed.setPlacement(OrvaneWindow::Placement::CentredOnScreen);
    placed.show();
    EXPECT_LE((placed.frameGeometry().center() - screen.center()).manhattanLength(), 2);
    placed.close();
    drainEvents();

    Outer& small = Outer::instance();
    small.move(screen.topLeft() + QPoint(20, 10));
    small.show();
    small.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &small; }));
    Placed& over = Placed::instance();
    over.setPlacement(OrvaneWindow::Placement::CentredOverParent);
    over.show();
    EXPECT_TRUE(screen.contains(over.frameGeometry())) << over.frameGeometry().x() << "," << over.frameGeometry().y();
    EXPECT_EQ(over.frameGeometry().topLeft(), screen.topLeft());
    over.close();
    drainEvents();

    Placed& moved = Placed::instance();
    moved.move(screen.right() - 50, screen.bottom() - 20);
    moved.show();
    EXPECT_TRUE(screen.contains(moved.frameGeometry()))
        << moved.frameGeometry().x() << "," << moved.frameGeometry().y() << " " << moved.frameGeometry().width() << "x"
        << moved.frameGeometry().height() << " pos " << moved.pos().x() << "," << moved.pos().y();
}

// Boxes that come one after another are shown one after another: the second waits until the first is
// closed, so neither hides the other.
TEST_F(WindowTest, MessageBoxesComeOneAfterAnother)
{
    struct RealBoxes {
        Ui::MessageSink sink = Ui::setMessageSink({});
        ~RealBoxes() { Ui::setMessageSink(sink); }
    } realBoxes;
    const auto shownBoxes = [] {
        QList<QMessageBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                boxes.append(box);
        return boxes;
    };
    Ui::MsgBox(u"first"_s);
    Ui::MsgBox(u"second\rline"_s);
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes()[0]->text(), u"first"_s);
    shownBoxes()[0]->accept();
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes()[0]->text(), u"second\nline"_s);
    shownBoxes()[0]->accept();
    EXPECT_TRUE(shownBoxes().isEmpty());
    drainEvents();
}

TEST(WindowPlacementTest, CentredThenKeptOnTheScreen)
{
    const QRect screen(0, 0, 800, 600);
    const struct {
        const char* name;
        QRect frame, over;
        QPoint expected;
    } cases[] = {
        {"on the screen", {0, 0, 200, 100}, screen, {300, 250}},
        {"over a window in the middle", {0, 0, 200, 100}, {300, 200, 200, 200}, {300, 250}},
        {"over a small window at the top", {0, 0, 288, 340}, {10, 5, 100, 60}, {0, 0}},
        {"over a window at the bottom right", {0, 0, 288, 340}, {700, 550, 100, 50}, {512, 260}},
        {"larger than the screen", {0, 0, 1000, 700}, screen, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowPlacement::centred(c.frame, c.over, screen), c.expected);
    }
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
