/*
 * Reads and writes widget text through one pair of line-end conversions, choosing the widget kind
 * with qobject_cast in a fixed order. It also tracks edits to multi-line fields with a stamp
 * stored on each document. TranscriptView is tried before QPlainTextEdit, which it derives from,
 * so its own whole-text and position handling takes precedence. Every stamp comes from one counter
 * shared by all fields, so each new stamp is larger than any given before.
 */
#include "platform/widgets/Fields.h"

#include "platform/widgets/TranscriptView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariant>

namespace {

// Dynamic property on the QTextDocument that holds its current stamp.
const char* const TEXT_STAMP = "orvaneTextStamp";
// The last stamp handed out. It is incremented before each use, so the first stamp is 1.
quint64 lastTextStamp = 0;

} // namespace

namespace Ui {

QString toFieldText(QString crText)
{
    // A CR LF pair becomes two LFs, which keeps the length unchanged.
    crText.replace(QChar(u'\r'), QChar(u'\n'));
    return crText;
}

QString fromFieldText(QString lfText)
{
    // QTextDocument hands out paragraph separators for line breaks in some paths.
    lfText.replace(QChar::ParagraphSeparator, QChar(u'\r'));
    lfText.replace(QChar::LineSeparator, QChar(u'\r'));
    // All three separators become CR, so Text() never returns an LF.
    lfText.replace(QChar(u'\n'), QChar(u'\r'));
    return lfText;
}

void SetText(QWidget* field, const QString& crText)
{
    const QString text = toFieldText(crText);
    // A combo box that isn't editable, or any other kind of widget, is left unchanged.
    if (auto* transcript = qobject_cast<TranscriptView*>(field))
        transcript->setWholeText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        rich->setPlainText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(field))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(field))
        button->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->isEditable())
        combo->setEditText(text);
}

QString Text(const QWidget* field)
{
    if (auto* transcript = qobject_cast<const TranscriptView*>(field))
        return fromFieldText(transcript->wholeText());
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(field))
        return fromFieldText(plain->toPlainText());
    if (auto* rich = qobject_cast<const QTextEdit*>(field))
        return fromFieldText(rich->toPlainText());
    if (auto* line = qobject_cast<const QLineEdit*>(field))
        return fromFieldText(line->text());
    if (auto* label = qobject_cast<const QLabel*>(field))
        return fromFieldText(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(field))
        return fromFieldText(button->text());
    // Unlike SetText, a combo box is read whether or not it is editable.
    if (auto* combo = qobject_cast<const QComboBox*>(field))
        return fromFieldText(combo->currentText());
    // Unknown widgets, and a null field, read as empty.
    return {};
}

void SetCaret(QWidget* field, qsizetype position)
{
    if (auto* transcript = qobject_cast<TranscriptView*>(field)) {
        QTextCursor cursor = transcript->textCursor();
        // The transcript maps the position into its document itself, so no clamping is done here.
        cursor.setPosition(transcript->documentPosition(position));
        transcript->setTextCursor(cursor);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        QTextCursor cursor = plain->textCursor();
        // characterCount() includes the closing paragraph separator. For "abc" it is 4, so the
        // last caret position is 3.
        const int end = plain->document()->characterCount() - 1;
        cursor.setPosition(int(std::clamp<qsizetype>(position, 0, end)));
        plain->setTextCursor(cursor);
    } else if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->setCursorPosition(int(std::clamp<qsizetype>(position, 0, line->text().size())));
    }
}

quint64 TextStamp(QPlainTextEdit* field)
{
    QTextDocument* document = field->document();
    const QVariant stamp = document->property(TEXT_STAMP);
    // A document that already has a stamp keeps it until its next edit.
    if (stamp.isValid())
        return stamp.toULongLong();
    // Counted from the first question on: what happened before it is not known, and needn't be.
    QObject::connect(document, &QTextDocument::contentsChange, document, [document] {
        // Changes made while the document is flagged as holding a later slice keep the old stamp.
        if (!document->property(TranscriptView::LaterSliceProperty).toBool())
            document->setProperty(TEXT_STAMP, ++lastTextStamp);
    });
    // The first call gives a fresh stamp, so a field stamped later never matches one stamped
    // earlier.
    document->setProperty(TEXT_STAMP, ++lastTextStamp);
    return lastTextStamp;
}

void AppendText(QPlainTextEdit* field, QStringView crText)
{
    if (auto* transcript = qobject_cast<TranscriptView*>(field)) {
        transcript->appendText(toFieldText(crText.toString()));
        return;
    }
    QTextDocument* document = field->document();
    if (!crText.isEmpty()) {
        // A whole-text set leaves no undo steps either; turning undo off also empties the stack.
        const bool undo = document->isUndoRedoEnabled();
        // Undo is switched off only around this insert and then restored to its previous setting,
        // so the append itself adds no undo step.
        document->setUndoRedoEnabled(false);
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        end.insertText(toFieldText(crText.toString()));
        document->setUndoRedoEnabled(undo);
        // Clearing the modified flag matches what a whole-text set leaves behind.
        document->setModified(false);
    }
    // A cursor built from the document sits at position 0. This runs even when nothing was
    // appended.
    field->setTextCursor(QTextCursor(document));
}

} // namespace Ui
