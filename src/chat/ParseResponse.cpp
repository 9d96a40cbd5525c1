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
    main.SetSendEnabled(true);
    main.SendButton->setText(u"Send"_s);
    main.ClearStatus();
    RequestType = RequestKind::None;
}

} // namespace Globals
