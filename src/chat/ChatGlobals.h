#pragma once

#include <QString>

// Procedures of the chat engine.
namespace Globals {

// Sets the fonts of the conversation fields (main window, conversation viewer, browser list) for a charset.
void ApplyConversationFieldCharset(const QString& charset);

} // namespace Globals
