#pragma once

#include "chat/core/AnswerDecoding.h"
#include "chat/core/ChatCoreGlobals.h"
#include "chat/core/RequestBody.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QWidget;

// The chat engine's procedures of the shared-state module that drive windows. They read and write `Globals`
// directly. Those that need no window are declared in the core's headers, included here for the window code.
namespace Globals {

// --- Charset fonts. A charset name is a value of `UserCharset`; blanks around it and case don't matter.

// The prompt field's font for the charset (nothing at all for "Western" and the empty value). Text stays
// as typed: it is Unicode until it leaves the program.
void ApplyChatPromptInputCharset(const QString& charset);
// The charset's font on the main window's two fields, the conversations list and the conversation viewer
// (those two when they exist; they take it as they are built).
void ApplyConversationFieldCharset(const QString& charset);
// The charset's font last applied, on a field of a window being built; nothing before one is applied.
void ApplyConversationFieldFamily(QWidget* field);

// --- Models and token limits.

// The model id a request names: the custom id with a custom endpoint, else the settings window's choice.
QString EffectiveChatModel();
// Caps `MaxTokens` and the settings window's reply-limit field at the current model's cap.
void SetMaxTokens();
// The reply limit of the model chosen in the settings window, into its field and `MaxTokens`.
void SetDefaultTokenLimit();
// Keeps `ContextMaxTokens` and its field within 1..32000 (4096 when below 1).
void SetContextMaxTokens();

// --- Message list and transcript.

// Appends one message to the conversation file, the message list and the transcript. The characters the
// file could not keep are gathered until TellLostCharacters.
void UpdateConversationHistory(const QString& label, const QString& text);
// Appends one message to the file of an earlier conversation only (an answer that came after the chat moved
// on to another conversation); the characters it lost are gathered as above.
void UpdateEarlierConversationHistory(const QString& conversationFile, const QString& label, const QString& text);
// At the end of an exchange (its answer written, or its request failed): one box names every character its
// entries lost to "?", the prompt's and the answer's, each once.
void TellLostCharacters();
// The field gets the text of `ConversationHistory`. A field that still holds the transcript as this put it
// there, which has only grown since, gets just the new text.
void ShowConversationHistory(QPlainTextEdit* field);
// Appends an entry to the message list, then drops the oldest entries beyond the context limit when
// trimming is on. The newest entry always stays.
void AddMessage(const QString& entry);
// Estimated tokens of the system prompt plus the message list.
qint32 EstimateContextTokens();
// Rebuilds the message list from `ConversationHistory` (after a stored conversation has been loaded).
void LoadMessages();
// While a chat request is out, the transcript's user labels read "User:". The marker is turned back into
// the user's label by the next appended message, and by the request code when a request fails.
void MarkUserLabels();
void RestoreUserLabels();

// --- Request body.

// The chat request body as text: model, system prompt, the message list's messages, temperature.
QString BuildChatMessagesJSON();

// --- Transport.

// Posts the chat request on a new request object and returns; the answer comes as its page event.
void POSTStandard();
// The same for a chat as its Send made it.
void POSTStandard(const chat::ChatSend& send);
// The HTTPS probe; `whenOver` runs once the probe has answered or given up.
void HttpsCheck(std::function<void()> whenOver);

// --- Answers.

// A chat answer that came with status 200: decoded, appended under the assistant's label, shown, and the
// main window made ready for the next prompt.
void ParseResponse(const QByteArray& content);
// The same for an answer whose conversation the chat has left: it goes to that conversation's file, not to
// the transcript, the message list or the speech.
void ParseEarlierResponse(const QByteArray& content, const QString& conversationFile);

} // namespace Globals
