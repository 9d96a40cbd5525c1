/*
 * Keeps a picture and its target rectangle, and draws it scaled into that rectangle on each
 * repaint.
 */
#include "imagegen/PictureCanvas.h"

#include <QPainter>

void PictureCanvas::setPicture(const QImage& picture, QRect rect)
{
    m_picture = picture;
    m_rect = rect;
    update();
}

void PictureCanvas::clear() { setPicture({}, {}); }

void PictureCanvas::paintEvent(QPaintEvent*)
{
    // A cleared canvas, with a null picture and an empty rectangle, paints nothing.
    if (m_picture.isNull() || m_rect.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_rect, m_picture);
}
