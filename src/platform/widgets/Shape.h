#pragma once

#include "platform/widgets/NotInCores.h"

#include <QColor>
#include <QWidget>

// A filled rectangle or oval with an optional border, as forms draw them.
class Shape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor)
public:
    enum Kind { Rectangle, Oval };

    explicit Shape(Kind kind, QWidget* parent = nullptr);

    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& colour);
    // A border `width` pixels wide; 0 for none.
    void setBorder(const QColor& colour, int width);
    QColor borderColor() const { return m_border; }
    int borderWidth() const { return m_borderWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    QColor m_fill{Qt::white};
    QColor m_border{Qt::black};
    int m_borderWidth{0};
};
