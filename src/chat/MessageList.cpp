#include "chat/ChatGlobals.h"

#include "state/Globals.h"
#include "chat/core/Charsets.h"
#include "chat/core/Entries.h"
#include "chat/core/TranscriptTracker.h"
#include "conversations/ConversationsGlobals.h"
#include "conversations/core/SavedChat.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Fields.h"
#include "platform/Text.h"
#include "service/ServiceGlobals.h"

#include <QPlainTextEdit>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace chat::entries;

qint64 estimateLength(const QString& entry) { return chat::estimateLength(entry, Globals::UserCharset); }

qint32 tokensOf(qint64 length) { return qint32(std::lround(double(length) / 4.0)); }

chat::TranscriptTracker& transcript()
{
    static chat::TranscriptTracker tracker;
    return tracker;
}

// An entry as the conversation file takes it. Built once, with room for its two CRs: a long answer isn't
// copied again on its way to the file, the message list and the transcript.
QString fileEntry(const QString& label, const QString& text)
{
    using Globals::CR;
    QString entry;
    entry.reserve(label.size() + LABEL_GAP.size() + text.size() + 3 * CR.size());
    entry += label;
    entry += LABEL_GAP;
    entry += CR;
    entry += text;
    entry += CR;
    entry += CR;
    return entry;
}

} // namespace

namespace Globals {

void UpdateConversationHistory(const QString& label, const QString& text)
{
    QString entry = fileEntry(label, text);
    // Before the file: a new conversation file starts with the transcript, which must not keep the markers.
    RestoreUserLabels();
    // The file gets the message as it came, before the clean-up below. What it lost is named once the
    // exchange is over, prompt and answer in one box.
    if (const QString lost = UpdateConversation(entry); !lost.isEmpty())
        LostCharactersUntold = chat::withCharacters(LostCharactersUntold, lost);
    entry.chop(2 * CR.size());
    // Each clean-up runs only where what it looks for is there, found by the quick look-ups: a long answer
    // isn't searched five times over.
    if (Text::contains(entry, BREAK)) {
        entry = Text::replaceAll(std::move(entry), label + BREAK, {});
        entry = Text::replaceAll(std::move(entry), label + u" "_s + BREAK, {});
        entry = Text::replaceAll(std::move(entry), label + LABEL_GAP + BREAK, {});
    }
    // An answer that repeats its speaker's label keeps it once.
    if (containsLabelLine(entry, label, label))
        entry = Text::replaceAll(std::move(entry), label + LABEL_GAP + CR + label, label + LABEL_GAP + CR);
    entry = Text::replaceAll(std::move(entry), BREAK, CR);
    entry += CR;
    entry += CR;
    AddMessage(entry);
    transcript().append(ConversationHistory, entry, LocalisedID());
}

void UpdateEarlierConversationHistory(const QString& conversationFile, const QString& label, const QString& text)
{
    if (const QString lost = UpdateEarlierConversation(conversationFile, fileEntry(label, text)); !lost.isEmpty())
        LostCharactersUntold = chat::withCharacters(LostCharactersUntold, lost);
}

void TellLostCharacters()
{
    if (LostCharactersUntold.isEmpty())
        return;
    const QString notice = conversations::lostCharactersNotice(LostCharactersUntold, UserCharset);
    LostCharactersUntold.clear();
    if (!notice.isEmpty())
        Ui::MsgBox(notice);
}

void ShowConversationHistory(QPlainTextEdit* field)
{
    chat::TranscriptTracker& tracker = transcript();
    const qsizetype shown = tracker.shownLength(ConversationHistory, Ui::TextStamp(field));
    if (shown >= 0)
        Ui::AppendText(field, QStringView(ConversationHistory).mid(shown));
    else
        Ui::SetText(field, ConversationHistory);
    tracker.noteShown(ConversationHistory, Ui::TextStamp(field));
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
    ShowDebugCounts();
}

qint32 EstimateContextTokens()
{
    qint64 total = chat::characterCount(InitialPrompt);
    for (const auto& e : ConversationArray)
        total += estimateLength(e);
    return tokensOf(total);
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

void MarkUserLabels() { transcript().markUserLabels(ConversationHistory, LocalisedID()); }

void RestoreUserLabels() { transcript().restoreUserLabels(ConversationHistory, LocalisedID()); }

} // namespace Globals
