#pragma once

#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QPlainTextEdit;

// The chat engine's procedures of the shared-state module. They read and write `Globals` directly.
namespace Globals {

// --- Charsets. A charset name is a value of `UserCharset`; blanks around it and case don't matter.

// The Mac encoding the charset's text takes at the edges (Mac Roman for every non-script charset).
TextEncoding::Encoding MacScriptEncoding(const QString& charset);
TextEncoding::Encoding UTF8TextEncoding();
// Text for the wire or a file in the charset's Mac encoding; a character it can't hold becomes "?".
QByteArray ConvertUTF8ToMacScript(const QString& text, const QString& charset);
// Bytes in the charset's Mac encoding read back as text.
QString ConvertMacScriptToUTF8(const QByteArray& bytes, const QString& charset);
// The prompt field's font for the charset (nothing at all for "Western" and the empty value). Text stays
// as typed: it is Unicode until it leaves the program.
void ApplyChatPromptInputCharset(const QString& charset);
// The charset's font on the main window's two fields, the conversations list and the conversation viewer.
void ApplyConversationFieldCharset(const QString& charset);

// --- Personalities.

// The system prompt of a personality's menu name ("Custom" gives `CustomPrompt`; an unknown name "").
QString GetInitialPrompt(const QString& personality);
// `InitialPrompt` and `AIResponder` from `UserPersonality`. An unknown name keeps the old label.
void SetPromptPrefs();

// --- Models and token limits.

// Model id to menu name (toMenuName) or back; anything unknown gives the default model.
QString ConvertAIModel(const QString& value, bool toMenuName);
bool UsesCustomChatEndpoint();
// The model id a request names: the custom id with a custom endpoint, else the settings window's choice.
QString EffectiveChatModel();
// Caps `MaxTokens` and the settings window's reply-limit field at the current model's cap.
void SetMaxTokens();
// The reply limit of the model chosen in the settings window, into its field and `MaxTokens`.
void SetDefaultTokenLimit();
// Keeps `ContextMaxTokens` and its field within 1..32000 (4096 when below 1).
void SetContextMaxTokens();

// --- Message list and transcript.

// The user's label: "You:", or "Ti:" in Slovenian.
QString LocalisedID();
// Appends one message to the conversation file, the message list and the transcript.
void UpdateConversationHistory(const QString& label, const QString& text);
// The field gets the text of `ConversationHistory`. A field that still holds the transcript as this put it
// there, which has only grown since, gets just the new text.
void ShowConversationHistory(QPlainTextEdit* field);
// Appends an entry to the message list, then drops the oldest entries beyond the context limit when
// trimming is on. The newest entry always stays.
void AddMessage(const QString& entry);
// Estimated tokens of the system prompt plus the message list.
qint32 EstimateContextTokens();
// "user", "assistant" or "" (an entry with no role is never sent).
QString ConversationEntryRole(const QString& entry);
// The message text without its label.
QString ConversationEntryBody(const QString& entry);
// Rebuilds the message list from `ConversationHistory` (after a stored conversation has been loaded).
void LoadMessages();
// While a chat request is out, the transcript's user labels read "User:". The marker is turned back into
// the user's label by the next appended message, and by the request code when a request fails.
void MarkUserLabels();
void RestoreUserLabels();

// --- Request body.

// Escapes text for a JSON string (also used for header values): backslash, double quote, CR and LF (both
// as \n), TAB, and every other control character as \u00XX.
QString FormatPrompt(const QString& text);
// The chat request body as text: model, system prompt, the message list's messages, temperature.
QString BuildChatMessagesJSON();

// --- Transport.

// Posts the chat request on a new request object and returns; the answer comes as its page event.
void POSTStandard();
// The HTTPS probe; `whenOver` runs once the probe has answered or given up.
void HttpsCheck(std::function<void()> whenOver);

// --- Answer decoding.

// A chat answer that came with status 200: decoded, appended under the assistant's label, shown, and the
// main window made ready for the next prompt.
void ParseResponse(const QByteArray& content);
// The answer text of a reply body: the first "content" string of a chat-completions document, else (or when
// that is empty) the whole document; a proxy reply read in the charset's Mac encoding.
QString PrepareResponseText(const QByteArray& content, const QString& charset);
// True while replies come from the maker's proxy (Force standard POST off).
bool IsProxiedMacByteResponse();
// Whether the body names "choices", "message" and "content", each in its quotes (any case).
bool CheckChatCompletion(const QByteArray& text);
// The first "content" string of a JSON document, every escape decoded and line ends as CR, without its
// leading think block; empty when there is none.
QString ParseNonProxiedResponse(const QString& json);
// Positions count from 1: the position of the quote that ends the JSON string starting at `start`, or 0
// when the text ends first.
qsizetype FindJSONStringEnd(const QString& text, qsizetype start);

} // namespace Globals
