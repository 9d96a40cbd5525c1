#include "platform/widgets/Controls.h"

#include <QMouseEvent>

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
