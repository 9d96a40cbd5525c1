#include "chat/ChatGlobals.h"

#include "app/Globals.h"
#include "chat/Charsets.h"
#include "conversations/ConversationsGlobals.h"
#include "platform/Fields.h"
#include "platform/Text.h"
#include "service/DebugTools.h"

#include <QLabel>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString LABEL_GAP = u"    "_s; // between a label and the CR that ends its line
const QString USER_MARKER = u"User:"_s;
const QString BREAK = u"<br>"_s;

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

// Spaces, CRs and LFs off both ends; tabs stay.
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

qint64 estimateLength(const QString& entry) { return chat::estimateLength(entry, Globals::UserCharset); }

qint32 tokensOf(qint64 length) { return qint32(std::lround(double(length) / 4.0)); }

void showDebugCounts()
{
    if (!Globals::DebugWindowOpen)
        return;
    DebugTools& debug = DebugTools::instance();
    Ui::SetText(debug.DebugMessages, QString::number(Globals::ConversationArray.size()));
    Ui::SetText(debug.DebugTotalTokens, QString::number(Globals::EstimateContextTokens()) + u"/"_s +
                                            QString::number(Globals::ContextMaxTokens));
}

} // namespace

namespace Globals {

QString LocalisedID()
{
    if (Text::equals(Language, u"English"_s))
        return u"You:"_s;
    return Text::equals(Language, u"Slovenian"_s) ? u"Ti:"_s : u"You:"_s;
}

void UpdateConversationHistory(const QString& label, const QString& text)
{
    QString entry = label + LABEL_GAP + CR + text;
    // Before the file: a new conversation file starts with the transcript, which must not keep the markers.
    RestoreUserLabels();
    // The file gets the message as it came, before the clean-up below.
    UpdateConversation(entry + CR + CR);
    entry = Text::replaceAll(entry, label + BREAK, {});
    entry = Text::replaceAll(entry, label + u" "_s + BREAK, {});
    entry = Text::replaceAll(entry, label + LABEL_GAP + BREAK, {});
    // An answer that repeats its speaker's label keeps it once.
    entry = Text::replaceAll(entry, label + LABEL_GAP + CR + label, label + LABEL_GAP + CR);
    entry = Text::replaceAll(entry, BREAK, CR);
    AddMessage(entry + CR + CR);
    ConversationHistory += entry + CR + CR;
}

void AddMessage(const QString& entry)
{
    ConversationArray.append(entry);
    if (Text::isTrue(TrimConversation)) {
        qint64 total = chat::characterCount(InitialPrompt);
        QList<qint64> lengths;
        lengths.reserve(ConversationArray.size());
        for (const auto& e : ConversationArray) {
            lengths.append(estimateLength(e));
            total += lengths.constLast();
        }
        // The newest entry stays even alone over the limit: the user's prompt must reach the server, which
        // then refuses it in its own words rather than answering an empty conversation.
        qsizetype dropped = 0;
        while (tokensOf(total) > ContextMaxTokens && ConversationArray.size() - dropped > 1)
            total -= lengths[dropped++];
        ConversationArray.remove(0, dropped);
    }
    showDebugCounts();
}

qint32 EstimateContextTokens()
{
    qint64 total = chat::characterCount(InitialPrompt);
    for (const auto& e : ConversationArray)
        total += estimateLength(e);
    return tokensOf(total);
}

QString ConversationEntryRole(const QString& entry)
{
    if (entry.isEmpty())
        return {};
    QString head = trimSpaces(firstLine(entry));
    if (head.isEmpty())
        head = trimSpaces(entry);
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
    if (body.startsWith(u':'))
        body.remove(0, 1);
    return stripLineEnds(Text::replaceAll(body, BREAK, CR));
}

void LoadMessages()
{
    ConversationArray.clear();
    const QString userLabel = LocalisedID();
    QString label;
    QString body;
    auto finishMessage = [&] {
        if (!body.isEmpty())
            ConversationArray.append(label + u":"_s + body + CR);
    };
    for (const QString& paragraph : ConversationHistory.split(CR + CR)) {
        const QString head = trimSpaces(firstLine(paragraph));
        if (Text::equals(head, userLabel) || (!AIResponder.isEmpty() && Text::equals(head, AIResponder))) {
            finishMessage();
            label = head;
            body = paragraph.mid(head.size() + 1);
        } else if (!paragraph.isEmpty() || !body.isEmpty()) {
            // Every further paragraph belongs to the message: an answer of several paragraphs must reach the
            // next request whole.
            body += CR + CR + paragraph;
        }
    }
    finishMessage();
}

void MarkUserLabels()
{
    ConversationHistory =
        Text::replaceAll(ConversationHistory, LocalisedID() + LABEL_GAP + CR, USER_MARKER + LABEL_GAP + CR);
}

void RestoreUserLabels()
{
    ConversationHistory =
        Text::replaceAll(ConversationHistory, USER_MARKER + LABEL_GAP + CR, LocalisedID() + LABEL_GAP + CR);
}

} // namespace Globals
