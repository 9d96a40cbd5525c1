#pragma once

#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QString>

// The chat engine's procedures of the shared-state module that need no window. They read and write `Globals`
// directly.
namespace Globals {

// --- Charsets. A charset name is a value of `UserCharset`; blanks around it and case don't matter.

// The Mac encoding the charset's text takes at the edges (Mac Roman for every non-script charset).
TextEncoding::Encoding MacScriptEncoding(const QString& charset);
TextEncoding::Encoding UTF8TextEncoding();
// Text for the wire or a file in the charset's Mac encoding; a character it can't hold becomes "?".
QByteArray ConvertUTF8ToMacScript(const QString& text, const QString& charset);
// Bytes in the charset's Mac encoding read back as text.
QString ConvertMacScriptToUTF8(const QByteArray& bytes, const QString& charset);

// --- Personalities.

// The system prompt of a personality's menu name ("Custom" gives `CustomPrompt`; an unknown name "").
QString GetInitialPrompt(const QString& personality);
// `InitialPrompt` and `AIResponder` from `UserPersonality`. An unknown name keeps the old label.
void SetPromptPrefs();

// --- Models.

// Model id to menu name (toMenuName) or back; anything unknown gives the default model.
QString ConvertAIModel(const QString& value, bool toMenuName);
bool UsesCustomChatEndpoint();

// --- Message entries.

// The user's label: "You:", or "Ti:" in Slovenian.
QString LocalisedID();
// "user", "assistant" or "" (an entry with no role is never sent).
QString ConversationEntryRole(const QString& entry);
// The message text without its label.
QString ConversationEntryBody(const QString& entry);

// --- Request body.

// Escapes text for a JSON string (also used for header values): backslash, double quote, CR and LF (both
// as \n), TAB, and every other control character as \u00XX.
QString FormatPrompt(const QString& text);

} // namespace Globals
