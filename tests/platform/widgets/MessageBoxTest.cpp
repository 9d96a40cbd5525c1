// The one message box helper, shown for real (the fixture's capture set aside).
#include "OrvaneTest.h"

#include "platform/widgets/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QMessageBox* shownBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

bool onScreen(const QWidget& widget)
{
    const QRect area = widget.screen()->availableGeometry();
    return area.contains(QRect(widget.mapToGlobal(QPoint()), widget.size()));
}

} // namespace

// However long its text, a box stays on the screen with its button, also with its details open; a text cut
// for the box is whole under Show Details.
TEST(MessageBoxTest, LongTextsStayOnTheScreen)
{
    const Ui::MessageSink capture = Ui::setMessageSink({});
    struct Case {
        const char* name;
        QString text;
        bool cut;
    };
    const Case cases[] = {
        {"short", u"The image file could not be created."_s, false},
        {"words", u"A Server Error Occurred\r\r"_s + u"error "_s.repeated(660), true},
        {"one long word", QString(3990, u'e'), true},
        {"many lines", u"line\r"_s.repeated(300), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ui::MsgBox(c.text);
        QMessageBox* box = shownBox();
        ASSERT_TRUE(box);
        EXPECT_TRUE(onScreen(*box));
        EXPECT_TRUE(onScreen(*box->button(QMessageBox::Ok)));
        EXPECT_EQ(box->detailedText(), c.cut ? QString(c.text).replace(u'\r', u'\n') : QString());
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::ActionRole)
                QTest::mouseClick(button, Qt::LeftButton); // Show Details
        }
        EXPECT_TRUE(onScreen(*box));
        EXPECT_TRUE(onScreen(*box->button(QMessageBox::Ok)));
        box->close();
        drainEvents();
    }
    Ui::setMessageSink(capture);
}
