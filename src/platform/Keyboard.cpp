/*
 * Answers the modifier keys held right now from Qt's live query, unless a test has fixed an answer
 * in the static.
 */
#include "platform/Keyboard.h"

#include <QGuiApplication>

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
} // namespace Keyboard
