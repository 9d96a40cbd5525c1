/*
 * Turns the notice file's text into key and value lists, reads version numbers from it, and
 * decides what the notice asks for. ParseUpdateInfo runs parseNoticeRecords and then decideNotice;
 * the result only describes what to do. Key lookups go through Globals::FindKey, which returns the
 * first match.
 */
#include "service/core/NoticeFile.h"

#include "platform/Text.h"
#include "service/core/ServiceCoreGlobals.h"

using namespace Qt::Literals::StringLiterals;

namespace service {
namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Blanks, tabs and line ends only: other white space is the sender's text.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Every double quote is removed, not only the ones at the ends.
QString withoutQuotes(QString text) { return text.remove(u'"'); }

QString withLineBreaks(const QString& text) { return Text::replaceAll(text, u"<br>"_s, u"\r"_s); }

} // namespace

QString NoticeRecords::value(const QString& key) const
{
    const int i = Globals::FindKey(keys, key);
    // The bound check covers records whose value list is shorter than their key list.
    return i >= 0 && i < values.size() ? values[i] : QString();
}

bool NoticeRecords::has(const QString& key) const { return Globals::FindKey(keys, key) >= 0; }

NoticeRecords parseNoticeRecords(const QString& text)
{
    NoticeRecords records;
    const qsizetype length = text.size();
    qsizetype p = 0;
    // A single character left at the end can't be a record: the loop wants more than one.
    while (p + 1 < length) {
        // A tail with no colon ends the parse, and that tail is dropped.
        const qsizetype colon = text.indexOf(u':', p);
        if (colon < 0)
            break;
        records.keys.append(trimBlanks(text.mid(p, colon - p)));
        qsizetype end = text.indexOf(u'\r', colon);
        if (end < 0)
            end = text.indexOf(u'\n', colon);
        if (end < 0)
            end = length;
        records.values.append(trimBlanks(text.mid(colon + 1, end - colon - 1)));
        // After "a: 1\r\nb: 2", p lands on the LF, so the next key reads "\nb"; trimBlanks removes
        // that LF.
        p = end + 1;
    }
    return records;
}

double leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        qsizetype j = i + 1;
        qsizetype fraction = 0;
        while (j < text.size() && text[j] >= u'0' && text[j] <= u'9') {
            ++j;
            ++fraction;
        }
        // A lone "." with no digit on either side is not taken: "5." reads 5 and ".5" reads 0.5,
        // but "-." reads 0.
        if (fraction > 0 || digits > 0) {
            digits += fraction;
            i = j;
        }
    }
    if (digits == 0)
        return 0;
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0;
}

double versionNumber(const QString& version)
{
    QString text = version;
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0)
        text.remove(dot, 1);
    // Quotes are stripped after the dot is removed: "\"2.8.1\"" reads 28.1.
    return leadingNumber(withoutQuotes(text));
}

NoticeOutcome decideNotice(const NoticeRecords& records, const QString& localVersion)
{
    NoticeOutcome outcome;
    // Without the version record every field keeps its default, and ParseUpdateInfo then reports
    // that no update information could be fetched.
    if (!records.has(u"currentX"_s))
        return outcome;
    outcome.valid = true;
    outcome.serverMessage = withLineBreaks(withoutQuotes(records.value(u"serverMessage"_s)));
    outcome.changeLog = withLineBreaks(withoutQuotes(records.value(u"currentXChangeLog"_s)));
    // The offer requires a strictly newer number: "2.10.0" reads 210 and beats "2.9", which reads
    // 29.
    outcome.offerUpdate = versionNumber(localVersion) < versionNumber(records.value(u"currentX"_s));
    outcome.updateUrl = withoutQuotes(records.value(u"xUrl"_s));
    // An "xUrl:" record with an empty value is not missing; it gives an empty updateUrl instead.
    outcome.urlKeyMissing = !records.has(u"xUrl"_s);
    outcome.lock = Text::equals(withoutQuotes(records.value(u"lockApplication"_s)), u"true"_s);
    return outcome;
}

} // namespace service

namespace Globals {

// The index of the first key equal to `key` as Text::equals compares them, or -1 when there is
// none.
int FindKey(const QStringList& keys, const QString& key)
{
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (Text::equals(keys[i], key))
            return int(i);
    }
    return -1;
}

} // namespace Globals
