#pragma once

#include "platform/widgets/NotInCores.h"

#include <QLabel>

#include <functional>

// A static text or canvas that reports the mouse: pressed on it, entering and leaving it. The press hook
// returns true when it claimed the click (the form's handlers return false).
class EventLabel : public QLabel {
public:
    using QLabel::QLabel;

    std::function<bool()> onMouseDown;
    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
