#pragma once

#include "platform/widgets/NotInCores.h"

#include <QFlags>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

enum class Anchor { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8 };
Q_DECLARE_FLAGS(Anchors, Anchor)
Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors)

// One window's table of controls with their design frames (72-dpi points, used as pixels) and anchors.
// Anchored on two opposite edges a control stretches; on one edge it moves with that edge.
class AnchoredForm {
public:
    explicit AnchoredForm(QSize designSize = {}) : m_designSize(designSize) {}

    void setDesignSize(QSize size) { m_designSize = size; }
    QSize designSize() const { return m_designSize; }

    // Places the control at its design frame now, and on every later apply().
    void add(QWidget* control, QRect designFrame, Anchors anchors = Anchor::Left | Anchor::Top);
    void apply(QSize contentSize) const;
    // A control's design frame (empty when it isn't in the table), and a new one that holds from now on.
    QRect designFrame(const QWidget* control) const;
    void setDesignFrame(QWidget* control, QRect designFrame);

    static QRect frameFor(QRect design, Anchors anchors, QSize designSize, QSize now);

private:
    struct Entry {
        QPointer<QWidget> control;
        QRect frame;
        Anchors anchors;
    };
    QSize m_designSize;
    std::vector<Entry> m_entries;
};

// Shorthand for the anchor columns of the form tables: "LTRB", "RB", "" ...
Anchors anchorsFrom(const char* letters);
