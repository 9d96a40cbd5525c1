#include "platform/widgets/Controls.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

void EventLabel::mousePressEvent(QMouseEvent* event)
{
    if (onMouseDown && onMouseDown())
        return;
    QLabel::mousePressEvent(event);
}

void EventLabel::enterEvent(QEnterEvent* event)
{
    if (onMouseEnter)
        onMouseEnter();
    QLabel::enterEvent(event);
}

void EventLabel::leaveEvent(QEvent* event)
{
    if (onMouseExit)
        onMouseExit();
    QLabel::leaveEvent(event);
}

namespace {

struct Line {
    QString text;
    qsizetype start{}; // where it starts in the whole text
};

// The text broken at its words within `width`; a word too long for a line (a trace like "24 sys+u+a+u+…")
// goes on over the next.
QList<Line> wrappedLines(const QString& text, const QFont& font, int width)
{
    QList<Line> lines;
    qsizetype start = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        if (paragraph.isEmpty() && !text.isEmpty())
            lines.append({QString(), start});
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid() && !paragraph.isEmpty(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append({paragraph.mid(line.textStart(), line.textLength()).trimmed(), start + line.textStart()});
        }
        layout.endLayout();
        start += paragraph.size() + 1;
    }
    return lines;
}

} // namespace

FittedLabel::FittedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

bool FittedLabel::showsWholeText() const
{
    const QRect area = contentsRect();
    const QList<Line> lines = wrappedLines(text(), font(), area.width());
    const QFontMetrics metrics(font());
    if (lines.size() * metrics.lineSpacing() - metrics.leading() > area.height())
        return false;
    return std::all_of(lines.begin(), lines.end(),
                       [&](const Line& line) { return metrics.horizontalAdvance(line.text) <= area.width(); });
}

QStringList FittedLabel::shownLines() const
{
    const QRect area = contentsRect();
    const QList<Line> lines = wrappedLines(text(), font(), area.width());
    QStringList shown;
    for (const Line& line : lines)
        shown.append(line.text);
    if (showsWholeText())
        return shown;
    const QFontMetrics metrics(font());
    // At least one line, however low the frame.
    const auto room = qsizetype(std::max(1, (area.height() + metrics.leading()) / metrics.lineSpacing()));
    shown = shown.mid(0, room);
    // The last line holds what it can of the rest, and the marker that says it was cut.
    const QString rest = text().mid(lines[shown.size() - 1].start).replace(u'\n', u' ').trimmed();
    shown.last() = metrics.elidedText(rest + u"\u2026"_s, Qt::ElideRight, area.width());
    return shown;
}

void FittedLabel::paintEvent(QPaintEvent* /*event*/)
{
    // Drawn as measured, line by line: Qt's own wrapping would let a long word run past the frame.
    QPainter painter(this);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, contentsRect(), int(align), palette(), isEnabled(), shownLines().join(u'\n'),
                          foregroundRole());
}

bool FittedLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (showsWholeText())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}
