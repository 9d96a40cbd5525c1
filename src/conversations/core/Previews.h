#pragma once

#include <QByteArray>
#include <QString>

// Preview entries: a few words from the start of a conversation, stored under the conversation's name so a
// list of conversations reads one small file per row.
namespace conversations {

// The first five words of a conversation's first bytes, joined by one blank. Words are split at the blank
// only, so the CR after the speaker label stays in the second word:
//     "You:    \rone two   three four five" -> "You: \rone two three four"
QByteArray previewText(const QByteArray& head);

// Line 2 of an entry's bytes, where CR, LF and CRLF each end a line; empty when there is none.
QByteArray secondLine(const QByteArray& bytes);

} // namespace conversations

namespace Globals {
// Conversation previews: the first words of each conversation in "Conversation Index", under the same name.

// The preview words of the conversation `fileName`, building its entry when it has none; "" when there is
// nothing to show.
QString GetConversationPreview(const QString& fileName);
void DeleteConversationPreview(const QString& fileName);
} // namespace Globals
