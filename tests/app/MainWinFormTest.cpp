/*
 * Checks the main window's form against a table of expected frames, one row per control on the
 * window's content widget. Each row holds a control's object name, its frame at the design size
 * and its frame at 430 x 403. expectFrames looks each control up by name and compares its geometry
 * with one column of that table, picked by a member pointer. The same table also gives the
 * expected stacking order. The other tests check how the status line cuts long text and what a
 * fresh window shows.
 */
#include "QuietMainWin.h"
#include "OrvaneTest.h"

#include "app/MainWin.h"
#include "platform/widgets/Pictures.h"
#include "platform/widgets/Controls.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both frames are in the content widget's coordinates, since expectFrames also requires that
// widget as each control's parent.
struct Frame {
    const char* name;
    QRect design;
    QRect at430x403;
};

// The form's table: design frame and the frame at 430 x 403.
const Frame FRAMES[] = {
    {"ConversationField", {15, 87, 246, 73}, {15, 87, 400, 181}},
    {"ChatPromptInput", {15, 187, 246, 52}, {15, 295, 400, 52}},
    {"SendButton", {197, 249, 64, 20}, {351, 357, 64, 20}},
    {"PreferencesButton", {191, 30, 69, 20}, {345, 30, 69, 20}},
    {"Status", {20, 218, 222, 21}, {20, 326, 222, 21}},
    {"OrvaneTitle", {53, 13, 100, 20}, {53, 13, 100, 20}},
    {"WindowLogo", {14, 14, 32, 32}, {14, 14, 32, 32}},
    {"BrackwellLink", {53, 30, 100, 20}, {53, 30, 100, 20}},
    {"VersionLabel", {4, 277, 63, 18}, {4, 385, 63, 18}},
    {"ConversationLabel", {15, 64, 100, 20}, {15, 64, 100, 20}},
    {"SendMessageLabel", {15, 164, 112, 22}, {15, 272, 112, 22}},
    {"NewChatButton", {15, 249, 82, 20}, {15, 357, 82, 20}},
    {"Save", {104, 249, 82, 20}, {104, 357, 82, 20}},
    {"LowerCopyright", {78, 273, 120, 26}, {78, 381, 274, 26}},
    {"Separator1", {15, 58, 246, 2}, {15, 58, 400, 2}},
    {"ImageGenerateButton", {238, 5, 22, 22}, {392, 5, 22, 22}},
    {"ConversationsButton", {212, 5, 22, 22}, {366, 5, 22, 22}},
    {"HttpsStatusIndicator", {2, 277, 16, 16}, {2, 385, 16, 16}},
    {"SecureTooltip", {17, 274, 95, 18}, {17, 382, 95, 18}},
    {"SecureTooltipText", {21, 277, 90, 13}, {21, 385, 90, 13}},
    {"UsageButton", {186, 5, 22, 22}, {340, 5, 22, 22}},
};

// Adds nothing to OrvaneTest; it exists only to give these tests their own suite name.
class MainWinFormTest : public OrvaneTest {};

// The column is a member pointer, so &Frame::design makes the loop read f.design for every row.
void expectFrames(MainWin& w, QRect Frame::*column)
{
    for (const auto& f : FRAMES) {
        SCOPED_TRACE(f.name);
        QWidget* control = child<QWidget>(&w, f.name);
        // ASSERT_NE leaves only expectFrames, so the remaining rows are skipped but the calling
        // test goes on.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget(), w.content());
        EXPECT_EQ(control->geometry(), f.*column);
    }
}

} // namespace

// The window opens at 430 x 403 with every control moved and stretched as its anchors say; at the design
// size every control is at its design frame, and growing again moves them back.
TEST_F(MainWinFormTest, ControlsFollowTheWindowSize)
{
    MainWin& w = quietMainWin();
    // Requiring as many direct children as table rows means a control added to the form without a
    // row fails here.
    ASSERT_EQ(w.content()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), std::ssize(FRAMES));
    // The test waits for the size to settle instead of reading it at once.
    ASSERT_TRUE(waitUntil([&] { return w.contentSize() == QSize(430, 403); }));
    expectFrames(w, &Frame::at430x403);

    // 276 x 295 is the design size. Shrinking from 430 x 403 takes 154 off the width and 108 off
    // the height. For example, ConversationField goes from 400 x 181 to 246 x 73, and SendButton
    // moves from (351, 357) to (197, 249).
    w.setContentSize({276, 295});
    ASSERT_TRUE(waitUntil([&] { return w.contentSize() == QSize(276, 295); }));
    expectFrames(w, &Frame::design);

    w.setContentSize({430, 403});
    ASSERT_TRUE(waitUntil([&] { return w.contentSize() == QSize(430, 403); }));
    expectFrames(w, &Frame::at430x403);
}

// A fresh window: the lock and its tip hidden, Settings enabled, the low-usage icon, the stacking order
// of the table (later controls above earlier ones).
// The status line reads whole, or visibly cut: a server's message after "Proxy Error: " has no bound.
TEST_F(MainWinFormTest, StatusReadsWholeOrEndsInAnEllipsis)
{
    MainWin& w = MainWin::instance();
    auto* status = dynamic_cast<FittedLabel*>(w.Status);
    ASSERT_NE(status, nullptr);
    status->setText(u"Initialisation requests failed."_s);
    EXPECT_TRUE(status->showsWholeText());

    // Six repeats make the text longer than the label can show, so only its first and last shown
    // lines are checked.
    const QString longError = u"Proxy Error: "_s + u"upstream refused the request "_s.repeated(6);
    status->setText(longError);
    EXPECT_EQ(status->text(), longError);
    EXPECT_FALSE(status->showsWholeText());
    ASSERT_FALSE(status->shownLines().isEmpty());
    EXPECT_TRUE(status->shownLines().constFirst().startsWith(u"Proxy Error: "_s));
    EXPECT_TRUE(status->shownLines().constLast().endsWith(u'\u2026'));
}

TEST_F(MainWinFormTest, FreshWindowState)
{
    MainWin& w = MainWin::instance();
    EXPECT_EQ(w.windowTitle(), u"Orvane"_s);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.HttpsStatusIndicator->isVisibleTo(&w));
    EXPECT_FALSE(w.SecureTooltip->isVisibleTo(&w));
    EXPECT_FALSE(w.SecureTooltipText->isVisibleTo(&w));
    EXPECT_TRUE(w.PreferencesButton->isEnabled());
    EXPECT_TRUE(w.SendButton->isDefault());
    EXPECT_FALSE(w.ImageGenerateButton->isChecked());
    EXPECT_EQ(w.ImageGenerateButton->toolTip(), u"Image Generation"_s);
    // The icon is compared as an image at 22 x 22, the button's size in the table.
    EXPECT_EQ(w.UsageButton->icon().pixmap(22, 22).toImage(), Pictures::GraphLow().toImage());
    EXPECT_TRUE(w.Status->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Qt keeps child widgets in stacking order from bottom to top, so the order of children()
    // should match the order of the table rows.
    QStringList stacking;
    for (QObject* o : w.content()->children())
        if (o->isWidgetType())
            stacking.append(o->objectName());
    QStringList table;
    for (const auto& f : FRAMES)
        table.append(QString::fromLatin1(f.name));
    EXPECT_EQ(stacking, table);
}
