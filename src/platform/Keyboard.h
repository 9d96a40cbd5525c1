#pragma once

#include <Qt>

#include <optional>

// Modifier keys "right now" (not at an event). Command is Ctrl, Option is Alt.
namespace Keyboard {
Qt::KeyboardModifiers Now();
// Test seam: a fixed answer, or the live state again with std::nullopt.
void setNowForTests(std::optional<Qt::KeyboardModifiers> modifiers);
} // namespace Keyboard
