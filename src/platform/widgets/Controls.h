#pragma once

#include "platform/widgets/NotInCores.h"

#include <QLabel>
#include <QStringList>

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

// A status or counter text that is read whole: it wraps within its frame (at its words where it can), and a
// text longer than the frame holds ends its last line in "…" (visibly cut), with the whole text as its
// tooltip. The frame is the form's: nothing else moves.
class FittedLabel : public QLabel {
public:
    explicit FittedLabel(QWidget* parent = nullptr);

    // The text, wrapped within the frame, fits it.
    bool showsWholeText() const;
    // The lines drawn: the wrapped text, the last line that fits ending in "…" when more was left.
    QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};
