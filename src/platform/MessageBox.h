#pragma once

#include <QString>

#include <functional>

namespace Ui {

// Shows a plain-text, application-modal box and returns at once. CR in the text becomes a line break.
void MsgBox(const QString& text);
void Beep();

// Test seam: while set, boxes and beeps go to these instead of the screen.
using MessageSink = std::function<void(const QString& text)>;
MessageSink setMessageSink(MessageSink sink);
using BeepSink = std::function<void()>;
BeepSink setBeepSink(BeepSink sink);

} // namespace Ui
