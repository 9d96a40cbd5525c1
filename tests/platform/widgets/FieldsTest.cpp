#include "OrvaneTest.h"

#include "platform/widgets/Fields.h"
#include "platform/widgets/TranscriptView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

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

// `length` characters with no space and no line break.
QString letters(qsizetype length)
{
    const QString alphabet = u"abcdefghijklmnopqrstuvwxyz0123456789"_s;
    return alphabet.repeated(length / alphabet.size() + 1).left(length);
}

const QString WORDS = u"The answer goes on in ordinary words "_s;

// At least `length` characters of whole words on one line.
QString words(qsizetype length) { return WORDS.repeated(length / WORDS.size() + 1); }

std::unique_ptr<QPlainTextEdit> field(bool transcript)
{
    if (transcript)
        return std::make_unique<TranscriptView>();
    return std::make_unique<QPlainTextEdit>();
}

} // namespace

// Adding to a field leaves it as setting the whole text would: the same text, the caret and the view back at
// the start, nothing to undo and nothing modified, wherever the user had left caret and view. The same for a
// plain field and a transcript view.
TEST(FieldsTest, AppendingLeavesTheFieldAsAWholeSet)
{
    const QString start = lines(200, u"earlier"_s);
    const QString added = lines(50, u"new"_s) + u"last\r\rline"_s;
    for (const bool transcript : {false, true}) {
        SCOPED_TRACE(transcript ? "transcript view" : "plain field");
        const std::unique_ptr<QPlainTextEdit> appended = field(transcript);
        const std::unique_ptr<QPlainTextEdit> whole = field(transcript);
        for (QPlainTextEdit* f : {appended.get(), whole.get()}) {
            f->resize(300, 200);
            f->show();
            Ui::SetText(f, start);
            QTextCursor caret = f->textCursor();
            caret.setPosition(500);
            caret.insertText(u"typed"_s); // something to undo
            f->verticalScrollBar()->setValue(40);
        }
        Ui::AppendText(appended.get(), added);
        Ui::SetText(whole.get(), Ui::Text(whole.get()) + added);

        EXPECT_EQ(appended->toPlainText(), whole->toPlainText());
        EXPECT_EQ(Ui::Text(appended.get()), start.left(500) + u"typed"_s + start.mid(500) + added);
        EXPECT_EQ(appended->textCursor().position(), 0);
        EXPECT_EQ(appended->cursorForPosition({0, 0}).position(), whole->cursorForPosition({0, 0}).position());
        EXPECT_EQ(appended->blockCount(), whole->blockCount());
        EXPECT_FALSE(appended->document()->isUndoAvailable());
        EXPECT_FALSE(appended->document()->isModified());
    }
}

// A transcript view takes any text whole, however long its lines: it reads back exactly as given, before and
// after every slice has reached the document; no block it lays out is longer than its limit, and a line of
// words is broken only after a space; caret positions and copies are those of the text, not of the blocks.
TEST(FieldsTest, TranscriptViewKeepsLongLinesWhole)
{
    constexpr qsizetype block = TranscriptView::LongestBlock;
    constexpr qsizetype slice = TranscriptView::SliceLength;
    const struct {
        const char* name;
        QString text;
        bool wholeWords = false;
    } cases[] = {
        {"short lines", u"one\rtwo\r\rthree"_s},
        {"a line of letters", letters(3 * block + 17)},
        {"a line of words", words(5 * block + 3), true},
        {"long lines between short ones",
         u"before\r"_s + letters(2 * block + 1) + u"\r\r"_s + words(3 * block) + u"\rafter\r"_s},
        {"a line a block long, then one a character longer", letters(block) + u'\r' + letters(block + 1)},
        {"more than two slices on one line", letters(2 * slice + 5)},
        {"more than two slices of words", words(2 * slice + 5), true},
        {"more than a slice of short lines", lines(slice / 8, u"line"_s)},
    };
    const QStringList known = WORDS.split(u' ', Qt::SkipEmptyParts);
    const QSet<QString> vocabulary(known.cbegin(), known.cend());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TranscriptView view;
        view.resize(300, 200);
        view.show();
        Ui::SetText(&view, c.text);
        EXPECT_EQ(Ui::Text(&view), c.text);
        ASSERT_TRUE(waitUntil([&] { return !view.isLayingOut(); }));
        EXPECT_EQ(Ui::Text(&view), c.text);
        EXPECT_EQ(view.textCursor().position(), 0);

        for (const QString& shown : view.toPlainText().split(u'\n')) {
            ASSERT_LE(shown.size(), block);
            if (c.wholeWords) {
                for (const QString& word : shown.split(u' ', Qt::SkipEmptyParts))
                    ASSERT_TRUE(vocabulary.contains(word)) << word.toStdString();
            }
        }

        const qsizetype size = c.text.size();
        for (const qsizetype at : {qsizetype(0), block - 1, block, block + 1, size / 2, size - 1}) {
            if (at >= size)
                continue;
            Ui::SetCaret(&view, at);
            const QChar shown = view.document()->characterAt(view.textCursor().position());
            EXPECT_EQ(Ui::fromFieldText(QString(shown)), c.text.mid(at, 1)) << "at " << at;
        }

        for (const auto& [from, to] : {std::pair{qsizetype(0), size}, std::pair{size / 3, 2 * size / 3}}) {
            QTextCursor selection = view.textCursor();
            selection.setPosition(view.documentPosition(from));
            selection.setPosition(view.documentPosition(to), QTextCursor::KeepAnchor);
            view.setTextCursor(selection);
            view.copy();
            EXPECT_EQ(Ui::fromFieldText(QGuiApplication::clipboard()->text()), c.text.mid(from, to - from));
        }
    }
}

// Text added while earlier text is still arriving lands after it, and the later slices are no edit to whoever
// counts them; text put in by other hands replaces what was still to come.
TEST(FieldsTest, TranscriptViewAddsInOrderAndYieldsToOtherEdits)
{
    const QString first = letters(2 * TranscriptView::SliceLength);
    const QString next = u"\rnext\r"_s + words(3 * TranscriptView::LongestBlock);
    TranscriptView view;
    Ui::SetText(&view, first);
    ASSERT_TRUE(view.isLayingOut());
    Ui::AppendText(&view, next);
    const quint64 stamp = Ui::TextStamp(&view);
    EXPECT_EQ(Ui::Text(&view), first + next);
    ASSERT_TRUE(waitUntil([&] { return !view.isLayingOut(); }));
    EXPECT_EQ(Ui::Text(&view), first + next);
    EXPECT_EQ(Ui::TextStamp(&view), stamp);
    EXPECT_FALSE(view.document()->isUndoAvailable());
    EXPECT_FALSE(view.document()->isModified());

    Ui::SetText(&view, first);
    view.clear();
    EXPECT_FALSE(view.isLayingOut());
    drainEvents();
    EXPECT_EQ(Ui::Text(&view), QString());
    EXPECT_TRUE(view.document()->isEmpty());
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
