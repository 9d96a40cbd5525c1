#pragma once

#include "platform/widgets/NotInCores.h"

#include <QString>

#include <functional>

namespace Ui {

// Shows a plain-text, application-modal box and returns at once. CR in the text becomes a line break.
void MsgBox(const QString& text);
// The same; `then` runs once the box is closed (at once when boxes go to the test sink).
void MsgBox(const QString& text, std::function<void()> then);
void Beep();

// Asks before an act that can't be undone: a plain-text, application-modal box with `confirmCaption` and
// "Cancel" (the default). Returns at once; `onConfirm` runs when the user confirms.
void Confirm(const QString& text, const QString& confirmCaption, std::function<void()> onConfirm);

// Test seam: while set, boxes and beeps go to these instead of the screen.
using MessageSink = std::function<void(const QString& text)>;
MessageSink setMessageSink(MessageSink sink);
using BeepSink = std::function<void()>;
BeepSink setBeepSink(BeepSink sink);
// While set, questions are answered by this (true confirms). Without it, a question goes to the message sink
// when that is set, unconfirmed.
using ConfirmSink = std::function<bool(const QString& text)>;
ConfirmSink setConfirmSink(ConfirmSink sink);

} // namespace Ui
