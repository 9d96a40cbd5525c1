#pragma once

#include "platform/TextEncoding.h"

#include <QString>

#include <optional>

// The charset setting: which Mac encoding the user's text takes at the edges, what the proxy is told,
// and which font shows it.
namespace chat {

struct Charset {
    QString name;
    TextEncoding::Encoding encoding;
    QString font;
};

// The row for a charset name (blanks around it removed, case ignored). Every name outside the three script
// charsets, "Western" and the empty value included, is Mac Roman shown in "Geneva".
const Charset& charset(const QString& name);
bool isScriptCharset(const QString& name);

// The "Text-Encoding" header value the proxy is told, or none for a value it doesn't know. Case is ignored
// but blanks are not: " Japanese" sends no header.
std::optional<QString> textEncodingHeader(const QString& name);

// The font of the conversation and prompt fields: the user's conversation font unless it is empty or
// "Default", else the charset's own.
QString fieldFontFamily(const QString& name);

// The length the context estimate counts: the bytes the text takes in a script charset's Mac encoding,
// otherwise its characters.
qsizetype estimateLength(const QString& text, const QString& name);

// Characters, not UTF-16 units: an emoji counts once.
qsizetype characterCount(const QString& text);

// `characters` followed by those of `more` it lacks, in their order: a set of characters, each once (an
// emoji is one character).
QString withCharacters(const QString& characters, const QString& more);

} // namespace chat
