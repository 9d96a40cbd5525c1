#pragma once

#include <QByteArray>
#include <QString>

// A chat exported by the user: a short header block, then the transcript.
namespace conversations {

// Bigger files are refused rather than read into memory.
inline constexpr qint64 LOAD_LIMIT = 8'388'608;

// The whole file: the header with the moment of saving (`shortDateTime`), then `transcript` unchanged, all
// in the charset's encoding, with no line end added at the end.
QByteArray savedChatBytes(const QString& transcript, const QString& shortDateTime, const QString& charset);

// The transcript of a saved chat's bytes: everything after the header's fourth CR, read as a stored
// conversation is.
QString savedChatTranscript(const QByteArray& bytes, const QString& charset);

// What to tell the user when writing `text` in `charset` loses characters; empty when it loses none. It
// names them (the first 20), says they were written as "?" and which character set in Settings keeps them.
QString lostCharactersNotice(const QString& text, const QString& charset);

// A stored conversation's text: its bytes with every LF dropped (the transcript's line ends are CRs),
// decoded in the charset's encoding.
QString storedConversationText(QByteArray bytes, const QString& charset);

// The name the save dialog offers: "OVX-" and the date slug, with "-" where the date has "/" (a folder
// separator here).
QString savedChatDefaultName(const QString& shortDate);

} // namespace conversations

namespace Globals {
// "15/12/2026" stays; "15. 12. 26" -> "15.-12.26": the first blank becomes "-", then the first ":",
// then the first blank left goes.
QString SlugifyDate(const QString& text);
} // namespace Globals
