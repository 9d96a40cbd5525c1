/*
 * Paints a filled rectangle or oval with an optional border. The setters store the value and call
 * update(), so the next paintEvent draws with it.
 */
#include "platform/widgets/Shape.h"

#include <QPainter>

Shape::Shape(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    // Clicks pass through to whatever lies beneath the shape.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setFillColor(const QColor& colour)
{
    m_fill = colour;
    update();
}

void Shape::setBorder(const QColor& colour, int width)
{
    m_border = colour;
    m_borderWidth = width;
    update();
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Antialiasing is used only for ovals, so rectangle edges stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, m_kind == Oval);
    if (m_borderWidth > 0)
        painter.setPen(QPen(m_border, m_borderWidth));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    // Keep the border inside the frame.
    const qreal inset = m_borderWidth / 2.0;
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (m_kind == Oval)
        painter.drawEllipse(area);
    else
        painter.drawRect(area);
}
