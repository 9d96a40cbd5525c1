#include "FakeServer.h"
#include "TransportFixture.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "conversations/core/ConversationFiles.h"
#include "platform/widgets/Fields.h"
#include "platform/ServicePaths.h"
#include "platform/widgets/TranscriptView.h"
#include "usage/UsageGlobals.h"

#include <QPlainTextEdit>
#include <QScrollBar>

using namespace Qt::Literals::StringLiterals;
using localservice::ScriptedReply;

namespace {

const QByteArray PROXY_PATH = ServicePaths::ChatProxy;

QString cr(const char* text) { return QString::fromUtf8(text).replace(u'|', u'\r'); }

class ConversationFieldTest : public TransportTest {};

qsizetype longestShownLine(const QPlainTextEdit* field)
{
    qsizetype longest = 0;
    for (const QString& line : field->toPlainText().split(u'\n'))
        longest = std::max(longest, line.size());
    return longest;
}

} // namespace

// The conversation field is brought up to date by adding what is new; after exchanges, a failed request, a
// loaded transcript and the language changed between exchanges and while a request is out, it holds exactly
// what setting the whole transcript gives, with the caret and the view where that leaves them.
TEST_F(ConversationFieldTest, HoldsWhatTheWholeTranscriptGives)
{
    FakeServer fake;
    useMakerServer(fake);
    MainWin& main = MainWin::instance();
    QPlainTextEdit* field = main.ConversationField;
    // The whole-text route, on a field of the same size and font.
    QPlainTextEdit whole(field->parentWidget());
    whole.setGeometry(field->geometry());
    whole.setFont(field->font());
    whole.setReadOnly(true);
    whole.setVisible(field->isVisible());

    const auto expectWholeText = [&] {
        EXPECT_EQ(Ui::Text(field), Globals::ConversationHistory);
        EXPECT_EQ(field->toPlainText(), Ui::toFieldText(Globals::ConversationHistory));
        EXPECT_FALSE(field->document()->isUndoAvailable());
    };
    int requests = 0;
    // One exchange; `whileOut` runs while the request is out.
    const auto exchange = [&](const QString& prompt, ScriptedReply reply, const std::function<void()>& whileOut = {}) {
        reply.hold = true;
        fake.enqueue(PROXY_PATH, reply);
        sendPrompt(prompt);
        expectWholeText();
        ASSERT_TRUE(fake.waitForRequests(++requests));
        if (whileOut)
            whileOut();
        const qsizetype before = Globals::ConversationHistory.size();
        fake.releaseHeld();
        ASSERT_TRUE(waitForRequestsToEnd());
        if (reply.status != 200)
            return;
        expectWholeText();
        Ui::SetText(&whole, Globals::ConversationHistory);
        Ui::SetCaret(&whole, before + 100);
        whole.verticalScrollBar()->setValue(whole.verticalScrollBar()->value() + 3);
        EXPECT_EQ(field->textCursor().position(), whole.textCursor().position());
        EXPECT_EQ(field->cursorForPosition({0, 0}).position(), whole.cursorForPosition({0, 0}).position());
    };
    const QByteArray longAnswer = QByteArray("Many words in a row. ").repeated(60) + "<br><br>And the end.";

    {
        SCOPED_TRACE("exchanges");
        exchange(u"Hello"_s, {.body = "Hi there."});
        exchange(u"Tell me more\nin two lines"_s, {.body = longAnswer});
        exchange(u"Quote the marker"_s, {.body = "The marker reads<br>User:    <br>like that."});
        exchange(u"Shout"_s, {.body = "YOU:    <br>are shouting."});
        // The user scrolls to the end while the answer is on its way.
        exchange(u"Once more"_s, {.body = longAnswer},
                 [field] { field->verticalScrollBar()->setValue(field->verticalScrollBar()->maximum()); });
    }
    {
        SCOPED_TRACE("a failed request");
        exchange(u"This one fails"_s, {.status = 500, .body = "Server trouble"});
        EXPECT_EQ(takeMessages().size(), 1);
        expectWholeText();
        exchange(u"Again"_s, {.body = "It works now."});
    }
    {
        SCOPED_TRACE("a loaded transcript");
        Globals::ConversationHistory = cr("You:    |Old question||ChatGPT:    |Old answer||User:    |Marked||");
        Globals::LoadMessages();
        Ui::SetText(field, Globals::ConversationHistory);
        exchange(u"After loading"_s, {.body = "Loaded and answered."});
        exchange(u"And on"_s, {.body = longAnswer});
    }
    {
        SCOPED_TRACE("the language");
        exchange(u"Switch while out"_s, {.body = "Switched."}, [] { Globals::Language = u"Slovenian"_s; });
        exchange(u"Zdravo"_s, {.body = "Dober dan."});
        Globals::Language = u"English"_s;
        exchange(u"Back to English"_s, {.body = longAnswer});
        exchange(u"Last"_s, {.body = "Done."});
    }
}

// A long one-line answer is kept whole: in the transcript, in what the field reads back (before and after the
// field has it all laid out) and in the conversation file. The field lays it out in bounded blocks, and the
// next exchange goes on after it. (Texts this long are compared without printing them.)
TEST_F(ConversationFieldTest, LongOneLineAnswerIsKeptWhole)
{
    FakeServer fake;
    useMakerServer(fake);
    // The answer's usage would call for both alerts; they are given already.
    Globals::UsageAlertsGiven = {usage::currentMonth() + u" Moderate"_s, usage::currentMonth() + u" High"_s};
    auto* field = qobject_cast<TranscriptView*>(MainWin::instance().ConversationField);
    ASSERT_TRUE(field);
    const QByteArray answer = QByteArray("0123456789abcdefghijklmnopqrstuvwxyz").repeated(3 * 1024 * 1024 / 36);
    const QByteArray answerEntry = "ChatGPT:    \r" + answer + "\r\r";

    fake.enqueue(PROXY_PATH, {.body = answer});
    sendPrompt(u"A long one, please"_s);
    ASSERT_TRUE(fake.waitForRequests(1));
    ASSERT_TRUE(waitForRequestsToEnd());
    ASSERT_TRUE(Globals::ConversationHistory.endsWith(QString::fromLatin1(answerEntry)));
    EXPECT_TRUE(Ui::Text(field) == Globals::ConversationHistory);
    const QString file = conversations::conversationsFolder() + u'/' + Globals::CurrentConversation;
    EXPECT_TRUE(readFile(file).endsWith(answerEntry));

    fake.enqueue(PROXY_PATH, {.body = "A short one."});
    sendPrompt(u"And a short one"_s);
    ASSERT_TRUE(fake.waitForRequests(2));
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_TRUE(Globals::ConversationHistory.endsWith(u"ChatGPT:    \rA short one.\r\r"_s));
    EXPECT_TRUE(Ui::Text(field) == Globals::ConversationHistory);
    ASSERT_TRUE(waitUntil([field] { return !field->isLayingOut(); }));
    EXPECT_TRUE(Ui::Text(field) == Globals::ConversationHistory);
    EXPECT_LE(longestShownLine(field), TranscriptView::LongestBlock);
    EXPECT_TRUE(readFile(file).endsWith(answerEntry + "You:    \rAnd a short one\r\rChatGPT:    \rA short one.\r\r"));
}
