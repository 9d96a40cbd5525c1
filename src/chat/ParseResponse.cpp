// A chat answer, from the reply body to the transcript.
#include "state/Globals.h"
#include "app/MainGlobals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "platform/Text.h"
#include "usage/UsageGlobals.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

QString removeFirst(QString text, const QString& what)
{
    if (what.isEmpty())
        return text;
    const qsizetype at = Text::indexOf(text, what);
    if (at >= 0)
        text.remove(at, what.size());
    return text;
}

void readyForNextPrompt(MainWin& main)
{
    main.SetSendEnabled(true);
    main.SendButton->setText(u"Send"_s);
    main.ClearStatus();
    Globals::RequestType = RequestKind::None;
}

} // namespace

namespace Globals {

void ParseResponse(const QByteArray& content)
{
    MainWin& main = MainWin::instance();
    main.Status->setText(u"Decoding response..."_s);
    const QString answer = PrepareResponseText(content, UserCharset);
    const qsizetype before = ConversationHistory.size();
    if (Text::isTrue(EnableSpeakResponse)) {
        const QString spoken = removeFirst(removeFirst(answer, AIResponder), AIResponder);
        SpeakResponse(Text::replaceAll(spoken, u"<br>"_s, CR));
    }
    RecordEstimatedChatUsage(answer);
    UpdateConversationHistory(AIResponder, answer);
    TellLostCharacters();
    ShowConversationHistory(main.ConversationField);
    UpdateResponseScrollPosition({}, before);
    readyForNextPrompt(main);
}

// The chat in the window is another conversation now: this answer is neither shown nor spoken there. Its own
// conversation's file keeps it, after the prompt it answers.
void ParseEarlierResponse(const QByteArray& content, const QString& conversationFile)
{
    MainWin& main = MainWin::instance();
    main.Status->setText(u"Decoding response..."_s);
    const QString answer = PrepareResponseText(content, UserCharset);
    RecordEstimatedChatUsage(answer);
    UpdateEarlierConversationHistory(conversationFile, AIResponder, answer);
    TellLostCharacters();
    readyForNextPrompt(main);
}

} // namespace Globals
