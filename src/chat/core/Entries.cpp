/*
 * Reads a transcript entry's role and body from the label that begins it. The first line, trimmed,
 * is matched against the user labels and then the AI responder's name, and the body is the entry
 * with that label, a following colon and the surrounding line ends removed. The chat::entries
 * helpers do the trimming and line handling for both.
 */
#include "chat/core/Entries.h"

#include "state/Globals.h"
#include "chat/core/ChatCoreGlobals.h"
#include "platform/Text.h"

using namespace Qt::Literals::StringLiterals;

namespace chat::entries {

// Only U+0020 is trimmed; tabs and line ends stay.
QString trimSpaces(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    return text.mid(start, end - start);
}

QString firstLine(const QString& text)
{
    const qsizetype cr = text.indexOf(Globals::CR);
    return cr < 0 ? text : text.left(cr);
}

QString stripLineEnds(const QString& text)
{
    auto strip = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && strip(text[start]))
        ++start;
    while (end > start && strip(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

bool containsLabelLine(QStringView text, QStringView label, QStringView next)
{
    const qsizetype head = label.size() + LABEL_GAP.size();
    // Only CRs are visited. Each CR must have LABEL_GAP just before it and the label just before
    // the gap, and `next` must start right after it. For example, with label "You:" and text "You:
    // \rHi", head is 8 and the CR sits at 8, so it matches.
    for (qsizetype cr = text.indexOf(Globals::CR); cr >= 0; cr = text.indexOf(Globals::CR, cr + 1)) {
        // A CR closer to the start than head leaves no room for the label and the gap.
        if (cr < head || text.sliced(cr - LABEL_GAP.size(), LABEL_GAP.size()) != LABEL_GAP)
            continue;
        if (text.sliced(cr - head, label.size()).compare(label, Qt::CaseInsensitive) == 0 &&
            text.sliced(cr + 1).startsWith(next, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace chat::entries

namespace Globals {

using namespace chat::entries;

// Every language except Slovenian, English included, gives "You:".
QString LocalisedID()
{
    if (Text::equals(Language, u"English"_s))
        return u"You:"_s;
    return Text::equals(Language, u"Slovenian"_s) ? u"Ti:"_s : u"You:"_s;
}

QString ConversationEntryRole(const QString& entry)
{
    if (entry.isEmpty())
        return {};
    QString head = trimSpaces(firstLine(entry));
    // An entry whose first line is blank is judged by the whole entry, trimmed.
    if (head.isEmpty())
        head = trimSpaces(entry);
    // User labels are tried before AIResponder, so a responder name that starts like a user label
    // reads as user. An empty AIResponder would match any head, so it is checked for emptiness
    // first.
    for (const QString& userLabel : {LocalisedID(), USER_MARKER, u"You:"_s, u"Ti:"_s}) {
        if (Text::startsWith(head, userLabel))
            return u"user"_s;
    }
    if (!AIResponder.isEmpty() && Text::startsWith(head, AIResponder))
        return u"assistant"_s;
    return {};
}

QString ConversationEntryBody(const QString& entry)
{
    const QString role = ConversationEntryRole(entry);
    QString body = entry;
    if (role == u"user") {
        for (const QString& userLabel : {LocalisedID(), USER_MARKER, u"You:"_s, u"Ti:"_s}) {
            if (Text::startsWith(body, userLabel)) {
                body.remove(0, userLabel.size());
                break;
            }
        }
    } else if (role == u"assistant" && Text::startsWith(body, AIResponder)) {
        body.remove(0, AIResponder.size());
    }
    // A colon left after the label goes too: with AIResponder "Bot", the entry "Bot: hi" becomes
    // ": hi" and then "hi".
    if (body.startsWith(u':'))
        body.remove(0, 1);
    // <br> turns into CR before the ends are stripped, so a trailing <br> is removed as well.
    return stripLineEnds(Text::replaceAll(body, BREAK, CR));
}

} // namespace Globals
