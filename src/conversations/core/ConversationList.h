#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The browser's list of stored conversations, without any widget: the dates read from file names, the
// folder walk and the rows of one page.
namespace conversations {

// The date and time a conversation's file name stands for.
struct NameDate {
    QString sortable; // "2026-12-15 15:15:42"
    QString display;  // "2026-12-15 3:15:42 PM"
};

// A file name up to its first "_", without an extension.
QString datePart(const QString& fileName);

// Reads "12-15-26_3+15+42_PM" or "15-12-2026_15+30+00" (an extension after the last "." is ignored).
// Nothing when the part before the first "_" doesn't hold exactly three numbers.
std::optional<NameDate> readNameDate(const QString& fileName);

// The visible items of a folder, each once, in one pass of the folder: names starting with "." and items
// flagged invisible are left out; links are listed as themselves, never followed.
QStringList visibleItems(const QString& folder);

// One row of the list: the text shown and the hidden cell (a file name or a paging marker).
struct ConversationRow {
    QString text;
    QString hidden;
};

inline constexpr int PAGE_SIZE = 200;
inline const QString OLDER_MARKER = QStringLiteral("__OLDER__");
inline const QString NEWEST_MARKER = QStringLiteral("__NEWEST__");

struct ConversationPage {
    QList<ConversationRow> rows;
    // The key of the oldest conversation shown; nothing when the page shows none.
    std::optional<QString> nextKey;
};

// The page of conversations that sort before `beforeKey` ("" for the newest), newest first, at most
// PAGE_SIZE of them, then the paging rows. `preview` gives the words shown after a conversation's date.
ConversationPage buildConversationPage(const QStringList& names, const QString& beforeKey,
                                       const std::function<QString(const QString& name)>& preview);

// The page of the stored conversations that sort before `beforeKey`, each with its preview words. A page
// builds at most a few missing previews, so a folder of copied-in conversations costs a few small reads per
// page rather than one per row. Only the folder's regular files are conversations: a link, a folder or a FIFO
// there is not listed (Delete All still takes it).
ConversationPage storedConversationsPage(const QString& beforeKey);

} // namespace conversations

namespace Globals {
// "sortable|display" for a name that reads as a date ("2026-12-15 15:15:42|2026-12-15 3:15:42 PM"), else the
// name's date part alone.
QString ConversationISODateFromFileName(const QString& fileName);
} // namespace Globals
