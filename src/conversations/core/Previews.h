#pragma once

#include <QByteArray>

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
