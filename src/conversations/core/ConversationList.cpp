#include "conversations/core/ConversationList.h"

#include "conversations/core/ConversationFiles.h"
#include "conversations/core/Previews.h"
#include "platform/BackgroundWrites.h"
#include "platform/Files.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace conversations {
namespace {

constexpr int BUFFER_LIMIT = 2 * PAGE_SIZE;

// Runs of the digits 0 to 9, in order; a run too long for a date saturates rather than wraps.
QList<qint64> numbers(QStringView text)
{
    QList<qint64> found;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].unicode() < u'0' || text[i].unicode() > u'9') {
            ++i;
            continue;
        }
        qint64 value = 0;
        while (i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9') {
            value = std::min<qint64>(value * 10 + (text[i].unicode() - u'0'), 999'999'999);
            ++i;
        }
        found.append(value);
    }
    return found;
}

QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); }

// One order for sorting and for admitting to a page, so no conversation falls between two pages: case
// ignored first, then case, so names that differ only in case still have an order. A count after the name's
// last "." (conversations started within the same second) is ordered as a number, so ".10" comes after ".9".
int compareEntries(const QString& a, const QString& b)
{
    const std::optional<SuffixedName> countedA = splitSuffix(a);
    const std::optional<SuffixedName> countedB = splitSuffix(b);
    if (countedA || countedB) {
        const QStringView baseA = countedA ? countedA->base : QStringView(a);
        const QStringView baseB = countedB ? countedB->base : QStringView(b);
        if (const int c = baseA.compare(baseB, Qt::CaseInsensitive); c != 0)
            return c;
        // The name without a count is the first of its second.
        const qint64 countA = countedA ? countedA->number : -1;
        const qint64 countB = countedB ? countedB->number : -1;
        if (countA != countB)
            return countA < countB ? -1 : 1;
    }
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c : QString::compare(a, b, Qt::CaseSensitive);
}

struct Entry {
    QString text; // sortable|display|name, or datePart|name when the name gives no date
    QString name;
    QString shown; // the display date, or the whole entry
    bool dated = false;
};

bool entryBefore(const Entry& a, const Entry& b) { return compareEntries(a.text, b.text) < 0; }

void keepNewest(QList<Entry>& entries, qsizetype count)
{
    std::sort(entries.begin(), entries.end(), entryBefore);
    if (entries.size() > count)
        entries.remove(0, entries.size() - count);
}

} // namespace

QString datePart(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QChar(u'.'));
    return (dot < 0 ? fileName : fileName.left(dot)).section(QChar(u'_'), 0, 0);
}

std::optional<NameDate> readNameDate(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QChar(u'.'));
    const QStringView base = dot < 0 ? QStringView(fileName) : QStringView(fileName).left(dot);
    const qsizetype underscore = base.indexOf(QChar(u'_'));
    const QStringView datePart = underscore < 0 ? base : base.left(underscore);
    const QStringView rest = underscore < 0 ? QStringView() : base.mid(underscore + 1);

    const QList<qint64> date = numbers(datePart);
    if (date.size() != 3)
        return std::nullopt;
    qint64 day = date[0];
    qint64 month = date[1];
    if (date[1] > 12 && date[0] <= 12)
        std::swap(day, month);
    const qint64 year = date[2] < 100 ? date[2] + 2000 : date[2];

    qint64 hour = 0, minute = 0, second = 0;
    QString suffix;
    if (!rest.isEmpty()) {
        const qsizetype cut = rest.indexOf(QChar(u'_'));
        const QStringView timePart = cut < 0 ? rest : rest.left(cut);
        suffix = cut < 0 ? QString() : rest.mid(cut + 1).toString().toUpper();
        const QList<qint64> time = numbers(timePart);
        hour = time.value(0);
        minute = time.value(1);
        second = time.value(2);
        if (suffix == QLatin1String("AM") && hour == 12)
            hour = 0;
        else if (suffix == QLatin1String("PM") && hour < 12)
            hour += 12;
    }

    qint64 shownHour = hour;
    QString mark = suffix;
    if (suffix.isEmpty()) {
        mark = hour >= 12 ? QStringLiteral("PM") : QStringLiteral("AM");
        if (hour == 0)
            shownHour = 12;
        else if (hour > 12)
            shownHour = hour - 12;
    } else if (suffix == QLatin1String("AM")) {
        if (hour == 0)
            shownHour = 12;
    } else if (hour > 12) {
        shownHour = hour - 12;
    }

    const QString ymd = QStringLiteral("%1-%2-%3").arg(year, 4, 10, QChar(u'0')).arg(twoDigits(month), twoDigits(day));
    NameDate result;
    result.sortable =
        ymd + QChar(u' ') + twoDigits(hour) + QChar(u':') + twoDigits(minute) + QChar(u':') + twoDigits(second);
    result.display = ymd + QChar(u' ') + QString::number(shownHour) + QChar(u':') + twoDigits(minute) + QChar(u':') +
                     twoDigits(second) + QChar(u' ') + mark;
    return result;
}

QStringList visibleItems(const QString& folder)
{
    QStringList names;
    // Without QDir::Hidden the walk skips dot-names; links are items of their own and never followed.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (name.startsWith(QChar(u'.')) || Files::isInvisible(it.filePath()))
            continue;
        names.append(name);
    }
    return names;
}

ConversationPage buildConversationPage(const QStringList& names, const QString& beforeKey,
                                       const std::function<QString(const QString& name)>& preview)
{
    const bool keyHasName = beforeKey.contains(QChar(u'|'));
    QList<Entry> entries;
    qsizetype admitted = 0;
    for (const QString& name : names) {
        Entry entry;
        entry.name = name;
        QString key;
        if (const auto date = readNameDate(name)) {
            entry.dated = true;
            entry.shown = date->display;
            entry.text = date->sortable + QChar(u'|') + date->display + QChar(u'|') + name;
            key = date->sortable;
        } else {
            key = datePart(name);
            entry.text = key + QChar(u'|') + name;
            entry.shown = entry.text;
        }
        if (!beforeKey.isEmpty() && compareEntries(keyHasName ? entry.text : key, beforeKey) >= 0)
            continue;
        entries.append(entry);
        ++admitted;
        if (entries.size() == BUFFER_LIMIT)
            keepNewest(entries, PAGE_SIZE);
    }
    keepNewest(entries, PAGE_SIZE);
    std::reverse(entries.begin(), entries.end());

    ConversationPage page;
    for (const Entry& entry : entries) {
        QString text = entry.shown;
        if (entry.dated) {
            const QString words = preview(entry.name);
            if (!words.isEmpty())
                text += QStringLiteral(" - ") + words + QStringLiteral("...");
        }
        page.rows.append({text, entry.name});
    }
    if (!entries.isEmpty())
        page.nextKey = entries.last().text;
    if (admitted > PAGE_SIZE)
        page.rows.append({QStringLiteral("Older conversations..."), OLDER_MARKER});
    if (!beforeKey.isEmpty())
        page.rows.append({QStringLiteral("Back to newest conversations"), NEWEST_MARKER});
    return page;
}

ConversationPage storedConversationsPage(const QString& beforeKey)
{
    constexpr int BUILDS_PER_PAGE = 3;

    const QString index = previewsFolder();
    Files::makePrivateFolder(index);
    const QString folder = conversationsFolder();
    QStringList names = QFileInfo(folder).isDir() ? visibleItems(folder) : QStringList();
    // Only a regular file can be opened as a conversation: a link, a folder or a FIFO put in the folder (say in
    // the place of a conversation that went on in a file of its own) is no row to offer.
    names.removeIf([&folder](const QString& name) { return !Files::isPlainFile(folder + QChar(u'/') + name); });
    int built = 0;
    return buildConversationPage(names, beforeKey, [&index, &built](const QString& name) {
        // An entry the writer has yet to store is built already.
        const QString entry = index + QChar(u'/') + name;
        if (QFileInfo::exists(entry) || BackgroundWrites::pending(entry))
            return Globals::GetConversationPreview(name);
        if (built >= BUILDS_PER_PAGE)
            return QString();
        ++built;
        return Globals::GetConversationPreview(name);
    });
}

} // namespace conversations

namespace Globals {

QString ConversationISODateFromFileName(const QString& fileName)
{
    if (const auto date = conversations::readNameDate(fileName))
        return date->sortable + QChar(u'|') + date->display;
    return conversations::datePart(fileName);
}

} // namespace Globals
