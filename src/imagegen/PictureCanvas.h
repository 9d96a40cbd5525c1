#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// A canvas that shows one picture scaled into a rectangle of its own. It keeps what it shows, so a repaint
// draws it again; the image window sets it anew when it activates or resizes.
class PictureCanvas : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    void setPicture(const QImage& picture, QRect rect);
    void clear();

    const QImage& picture() const { return m_picture; }
    QRect pictureRect() const { return m_rect; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QRect m_rect;
};
