#include "platform/widgets/TranscriptView.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// The user state of a block that continues the line of the block before it.
constexpr int CONTINUED = 0x436f6e74;

// Undo off and the document unmodified, as a whole-text set leaves it.
class OwnEdit {
public:
    OwnEdit(QTextDocument* document, bool& adding) : m_document(document), m_adding(adding)
    {
        m_undo = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(false);
        m_adding = true;
    }
    ~OwnEdit()
    {
        m_adding = false;
        m_document->setUndoRedoEnabled(m_undo);
        m_document->setModified(false);
    }
    OwnEdit(const OwnEdit&) = delete;
    OwnEdit& operator=(const OwnEdit&) = delete;

private:
    QTextDocument* m_document;
    bool& m_adding;
    bool m_undo = false;
};

// Text with the characters at these (ascending) positions left out.
QString without(const QString& text, const QList<int>& positions, int offset)
{
    if (positions.isEmpty())
        return text;
    QString out;
    out.reserve(text.size() - positions.size());
    qsizetype from = 0;
    for (const int position : positions) {
        const qsizetype at = position - offset;
        out += QStringView(text).mid(from, at - from);
        from = at + 1;
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace

TranscriptView::TranscriptView(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, [this] {
        document()->setProperty(LaterSliceProperty, true);
        addSlice();
        document()->setProperty(LaterSliceProperty, false);
    });
    // Text put in by other hands (clear(), setPlainText()) replaces what was still to come.
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        if (!m_adding) {
            m_pending.clear();
            m_next = 0;
        }
    });
}

void TranscriptView::setWholeText(const QString& text)
{
    {
        OwnEdit edit(document(), m_adding);
        setPlainText({});
    }
    m_hasBreaks = false;
    m_pending = text;
    m_next = 0;
    addSlice();
    setTextCursor(QTextCursor(document()));
}

void TranscriptView::appendText(const QString& text)
{
    if (!text.isEmpty()) {
        if (isLayingOut()) {
            m_pending.remove(0, m_next);
            m_pending += text;
        } else {
            m_pending = text;
        }
        m_next = 0;
        addSlice();
    }
    setTextCursor(QTextCursor(document()));
}

void TranscriptView::addSlice()
{
    QStringView rest = QStringView(m_pending).mid(m_next).left(SliceLength);
    m_next += rest.size();
    // One insertion a slice: a change within one block has Qt lay that block out at once, a change over
    // several leaves them until they are seen.
    QString slice;
    slice.reserve(rest.size() + rest.size() / LongestBlock + 1);
    QList<int> continued; // where each continued block starts in the document
    const int start = document()->characterCount() - 1;
    qsizetype line = document()->lastBlock().length() - 1;
    while (!rest.isEmpty()) {
        // The longest run in which no line outgrows its block. A block holds no line break, so the last
        // SpaceSearch characters before a full block's end are all its own.
        qsizetype run = 0;
        bool full = false;
        while (run < rest.size()) {
            const qsizetype lineEnd = rest.indexOf(u'\n', run);
            const qsizetype stop = lineEnd < 0 ? rest.size() : lineEnd;
            if (line + (stop - run) > LongestBlock) {
                run += std::max(qsizetype(0), LongestBlock - line);
                full = true;
                break;
            }
            line = lineEnd < 0 ? line + (stop - run) : 0;
            run = lineEnd < 0 ? rest.size() : lineEnd + 1;
        }
        if (full) {
            // After the last space near the end of the block, if it has one there.
            const qsizetype low = std::max(qsizetype(0), run - SpaceSearch);
            const qsizetype space = rest.mid(low, run - low).lastIndexOf(u' ');
            if (space >= 0)
                run = low + space + 1;
        }
        slice += rest.left(run);
        rest = rest.mid(run);
        if (full) {
            slice += u'\n';
            continued.append(start + int(slice.size()));
            line = 0;
        }
    }
    if (!slice.isEmpty()) {
        OwnEdit edit(document(), m_adding);
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(slice);
        for (const int position : std::as_const(continued))
            document()->findBlock(position).setUserState(CONTINUED);
        m_hasBreaks = m_hasBreaks || !continued.isEmpty();
    }
    if (isLayingOut()) {
        m_slices.start();
    } else {
        m_pending.clear();
        m_next = 0;
    }
}

QString TranscriptView::wholeText() const
{
    QString text = document()->toPlainText();
    if (m_hasBreaks)
        text = without(text, breaksWithin(0, document()->characterCount()), 0);
    if (isLayingOut())
        text += QStringView(m_pending).mid(m_next);
    return text;
}

int TranscriptView::documentPosition(qsizetype textPosition) const
{
    const int end = document()->characterCount() - 1;
    if (!m_hasBreaks)
        return int(std::clamp<qsizetype>(textPosition, 0, end));
    // Each block starts `breaks` characters later in the document than in the text.
    qsizetype breaks = 0;
    for (QTextBlock block = document()->begin().next(); block.isValid(); block = block.next()) {
        if (block.userState() != CONTINUED)
            continue;
        if (block.position() - (breaks + 1) > textPosition)
            break;
        ++breaks;
    }
    return int(std::clamp<qsizetype>(textPosition + breaks, 0, end));
}

QList<int> TranscriptView::breaksWithin(int from, int to) const
{
    QList<int> positions;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() - 1 < to;
         block = block.next()) {
        if (block.userState() == CONTINUED && block.position() - 1 >= from)
            positions.append(block.position() - 1);
    }
    return positions;
}

QMimeData* TranscriptView::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    const QList<int> breaks =
        m_hasBreaks ? breaksWithin(selection.selectionStart(), selection.selectionEnd()) : QList<int>();
    if (breaks.isEmpty())
        return QPlainTextEdit::createMimeDataFromSelection();
    auto* data = new QMimeData;
    data->setText(without(selection.selection().toPlainText(), breaks, selection.selectionStart()));
    return data;
}
