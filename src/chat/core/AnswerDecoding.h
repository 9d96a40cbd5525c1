#pragma once

#include <QByteArray>
#include <QString>

// Reading a chat answer out of a reply body.
namespace Globals {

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
