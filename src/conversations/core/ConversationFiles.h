#pragma once

#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Where conversations and their previews live, and the file steps they share.
namespace conversations {

// The data folder, and the two folders of this subsystem inside it.
QString appDataFolder();
QString conversationsFolder();
QString previewsFolder();

// Whether `name` can name a file directly inside a folder: not empty, no "/", no NUL, not "." or "..".
bool isUsableName(const QString& name);

// A name and the count after its last "." ("15-12-2026_15+30+00.12" is the base "15-12-2026_15+30+00" and 12),
// as conversations started within the same second are named; nothing when what follows the last "." is not
// one to nine digits. The base is a view of `name`.
struct SuffixedName {
    QStringView base;
    qint64 number = 0;
};
std::optional<SuffixedName> splitSuffix(QStringView name);

// Appends the bytes, creating the file private to the user (0600). A failed append leaves the file exactly as
// it was (Files::appendWhole). Returns "" or the reason.
QString appendToFile(const QString& path, const QByteArray& bytes);

// What reading a conversation file gave.
struct ConversationBytes {
    // Its bytes, LFs dropped (a copy edited elsewhere may have CR LF line ends); empty when the file is
    // missing, not a plain file, unreadable or too large.
    QByteArray bytes;
    // What to tell the user about a file that was refused (too large to open); empty otherwise.
    QString problem;
};

// A conversation file read in one piece, without following a link or waiting on a FIFO. A file over the size
// limit is refused before anything is read.
ConversationBytes readConversationBytes(const QString& path);

// What appending an entry to the current conversation gave.
struct AppendedEntry {
    QString path;    // the conversation's file
    QString failure; // why the entry could not be written; empty when it was
    QString lost;    // the characters of what was written that the charset can't hold, each once
};

// Appends one transcript entry (`<br>` for a line end) to the current conversation's file, starting a new file
// (named from the clock, the transcript so far written first) when Globals::CurrentConversation is empty,
// and makes the conversation's preview entry when it has none. A conversation whose file is no longer a
// regular file of the folder (deleted, or replaced by a link, a folder or a FIFO) goes on in a file claimed
// afresh, which gets the whole transcript; whatever took the old name is left as it is.
AppendedEntry appendConversationEntry(const QString& text);
// Appends one transcript entry to the file of an earlier conversation, one the chat has left (an answer that
// came after New Chat). Only to a file that is there: one the user has deleted meanwhile is not made again,
// and nothing is written then (an empty path in the result).
AppendedEntry appendToEarlierConversation(const QString& name, const QString& text);

// A conversation as it was read, decoded only when its whole text is wanted.
struct StoredConversation {
    QByteArray bytes;
    TextEncoding::Encoding encoding{TextEncoding::Encoding::MacRoman};

    QString text() const { return TextEncoding::decode(bytes, encoding); }
};

} // namespace conversations

namespace Globals {
// Conversation files: one file per conversation in "Conversations" in the data folder, only ever appended to.

// The local date and time as "dd/MM/yyyy HH:mm:ss", whatever the user's locale: the names made from it read
// back with the right date and sort in time order.
QString GetShortDateTime();
// "15/12/2026 15:30:00" -> "15-12-2026_15+30+00"
QString SlugifyDateTime(const QString& text);
// "15-12-2026_15+30+00" -> "15/12/2026 15:30:00"
QString SlugifyReverseDateTime(const QString& text);
} // namespace Globals
