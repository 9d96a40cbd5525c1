#pragma once

#include "platform/widgets/NotInCores.h"

#include <Qt>

#include <optional>

class QAbstractButton;
class QKeyEvent;

// Modifier keys "right now" (not at an event). Command is Ctrl, Option is Alt.
namespace Keyboard {
Qt::KeyboardModifiers Now();
// Test seam: a fixed answer, or the live state again with std::nullopt.
void setNowForTests(std::optional<Qt::KeyboardModifiers> modifiers);

// A dialog's keys: Return or Enter (alone, with Shift, or on the keypad) pushes `defaultButton`, Escape pushes
// `cancelButton`. True when the key pushed one.
bool PushDialogButton(const QKeyEvent* event, QAbstractButton* defaultButton, QAbstractButton* cancelButton);
} // namespace Keyboard
