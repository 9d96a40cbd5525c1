/*
 * Keeps each control's design frame and anchors, and works out its geometry from how far the
 * content area has grown or shrunk since the design size. add() records a control and places it at
 * its design frame, apply() places every live control for a new content size, and setDesignFrame()
 * replaces one frame and places that control against its parent's current size. frameFor() does
 * the arithmetic for both.
 */
#include "platform/widgets/AnchoredForm.h"

void AnchoredForm::add(QWidget* control, QRect designFrame, Anchors anchors)
{
    m_entries.push_back({control, designFrame, anchors});
    control->setGeometry(designFrame);
}

void AnchoredForm::apply(QSize contentSize) const
{
    for (const auto& e : m_entries) {
        // Entries hold a QPointer, so a control that has been destroyed reads as null and is
        // skipped.
        if (e.control)
            e.control->setGeometry(frameFor(e.frame, e.anchors, m_designSize, contentSize));
    }
}

QRect AnchoredForm::designFrame(const QWidget* control) const
{
    for (const auto& e : m_entries) {
        if (e.control == control)
            return e.frame;
    }
    // A control that isn't in the table gets an empty rectangle.
    return {};
}

void AnchoredForm::setDesignFrame(QWidget* control, QRect designFrame)
{
    for (auto& e : m_entries) {
        if (e.control != control)
            continue;
        e.frame = designFrame;
        const QWidget* area = control->parentWidget();
        // With no parent the design size stands in for the content size, so the control lands
        // exactly on its new design frame. Only the first matching entry changes, and a control
        // not in the table is left where it is.
        control->setGeometry(frameFor(designFrame, e.anchors, m_designSize, area ? area->size() : m_designSize));
        return;
    }
}

QRect AnchoredForm::frameFor(QRect design, Anchors anchors, QSize designSize, QSize now)
{
    const int dw = now.width() - designSize.width();
    const int dh = now.height() - designSize.height();
    const bool l = anchors & Anchor::Left, r = anchors & Anchor::Right;
    const bool t = anchors & Anchor::Top, b = anchors & Anchor::Bottom;
    // Example: designed at 400x300 and now 500x350 gives dw=100 and dh=50. Right alone moves x by
    // 100, Left with Right widens by 100, and Left alone or no horizontal anchor leaves x and
    // width unchanged. The vertical axis works the same way with Top and Bottom.
    return QRect(design.x() + (r && !l ? dw : 0), design.y() + (b && !t ? dh : 0), design.width() + (l && r ? dw : 0),
                 design.height() + (t && b ? dh : 0));
}

Anchors anchorsFrom(const char* letters)
{
    Anchors a;
    // A null string gives no anchors, and letters other than L, T, R and B are ignored.
    for (const char* p = letters; p && *p; ++p) {
        switch (*p) {
        case 'L':
            a |= Anchor::Left;
            break;
        case 'T':
            a |= Anchor::Top;
            break;
        case 'R':
            a |= Anchor::Right;
            break;
        case 'B':
            a |= Anchor::Bottom;
            break;
        default:
            break;
        }
    }
    return a;
}
