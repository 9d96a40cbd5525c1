#include "platform/widgets/Fields.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString lines(int count, const QString& word)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += word + u' ' + QString::number(i) + u'\r';
    return text;
}

} // namespace

// Adding to a field leaves it as setting the whole text would: the same text, the caret and the view back at
// the start, nothing to undo and nothing modified, wherever the user had left caret and view.
TEST(FieldsTest, AppendingLeavesTheFieldAsAWholeSet)
{
    const QString start = lines(200, u"earlier"_s);
    const QString added = lines(50, u"new"_s) + u"last\r\rline"_s;
    QPlainTextEdit appended;
    QPlainTextEdit whole;
    for (QPlainTextEdit* field : {&appended, &whole}) {
        field->resize(300, 200);
        field->show();
        Ui::SetText(field, start);
        QTextCursor caret = field->textCursor();
        caret.setPosition(500);
        caret.insertText(u"typed"_s); // something to undo
        field->verticalScrollBar()->setValue(40);
    }
    Ui::AppendText(&appended, added);
    Ui::SetText(&whole, Ui::Text(&whole) + added);

    EXPECT_EQ(appended.toPlainText(), whole.toPlainText());
    EXPECT_EQ(Ui::Text(&appended), start.left(500) + u"typed"_s + start.mid(500) + added);
    EXPECT_EQ(appended.textCursor().position(), 0);
    EXPECT_EQ(appended.cursorForPosition({0, 0}).position(), whole.cursorForPosition({0, 0}).position());
    EXPECT_EQ(appended.blockCount(), whole.blockCount());
    EXPECT_FALSE(appended.document()->isUndoAvailable());
    EXPECT_FALSE(appended.document()->isModified());
}

// A field's stamp changes with every edit of its text, through the helpers or not, and no two fields share one.
TEST(FieldsTest, StampChangesWithEveryEdit)
{
    QPlainTextEdit field;
    QPlainTextEdit other;
    quint64 stamp = Ui::TextStamp(&field);
    EXPECT_EQ(Ui::TextStamp(&field), stamp);
    EXPECT_NE(Ui::TextStamp(&other), stamp);
    const std::function<void()> edits[] = {
        [&] { Ui::SetText(&field, u"one"_s); },
        [&] { Ui::AppendText(&field, u"\rtwo"); },
        [&] { field.setPlainText(u"three"_s); },
        [&] { field.textCursor().insertText(u"x"_s); },
        [&] { field.clear(); },
    };
    for (const auto& edit : edits) {
        edit();
        const quint64 now = Ui::TextStamp(&field);
        EXPECT_NE(now, stamp);
        stamp = now;
    }
}
