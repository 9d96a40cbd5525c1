/*
 * Answers modifier queries from a value fixed by tests when one is set, and from the live keyboard
 * otherwise. It also turns dialog keys into button clicks.
 */
#include "platform/widgets/Keyboard.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>

namespace Keyboard {
namespace {
std::optional<Qt::KeyboardModifiers>& fixed()
{
    static std::optional<Qt::KeyboardModifiers> value;
    return value;
}
} // namespace

Qt::KeyboardModifiers Now() { return fixed() ? *fixed() : QGuiApplication::queryKeyboardModifiers(); }

void setNowForTests(std::optional<Qt::KeyboardModifiers> modifiers) { fixed() = modifiers; }

bool PushDialogButton(const QKeyEvent* event, QAbstractButton* defaultButton, QAbstractButton* cancelButton)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Any other modifier held, such as Ctrl, Alt or Meta, leaves the key alone and reports it
        // as not handled.
        if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
            return false;
        defaultButton->click();
        return true;
    case Qt::Key_Escape:
        // Escape clicks the cancel button whatever modifiers are held. Both buttons must be
        // non-null.
        cancelButton->click();
        return true;
    default:
        return false;
    }
}
} // namespace Keyboard
