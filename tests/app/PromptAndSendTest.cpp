#include "DesktopFakes.h"
#include "FakeServer.h"
#include "QuietMainWin.h"
#include "OrvaneTest.h"

#include "state/Globals.h"
#include "app/MainGlobals.h"
#include "app/MainWin.h"
#include "chat/core/ChatCoreGlobals.h"
#include "platform/widgets/Fields.h"
#include "platform/widgets/Keyboard.h"
#include "platform/ServiceEndpoints.h"
#include "settings/SettingsGlobals.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

using namespace Qt::Literals::StringLiterals;

namespace {

class PromptAndSendTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        ASSERT_TRUE(Globals::CreateAppDataDirectories());
        w = &quietMainWin();
    }

    void setPrompt(const QString& text, int selectionStart, int selectionEnd)
    {
        Ui::SetText(w->ChatPromptInput, text);
        QTextCursor cursor = w->ChatPromptInput->textCursor();
        cursor.setPosition(selectionStart);
        cursor.setPosition(selectionEnd, QTextCursor::KeepAnchor);
        w->ChatPromptInput->setTextCursor(cursor);
    }

    MainWin* w{};
};

} // namespace

// Return sends when "Enter sends" is on; Shift- and Option-Return put a line break at the caret over
// the selection; with the setting off, Return is the field's own; Command-A selects all either way.
TEST_F(PromptAndSendTest, PromptKeys)
{
    struct Case {
        const char* name;
        const char* enterSends;
        Qt::Key key;
        Qt::KeyboardModifiers held;
        QString before;
        int selectionStart, selectionEnd;
        QString after;
        int caret;          // -1: not checked
        int selectedLength; // -1: not checked
        bool sends;
    };
    const Case cases[] = {
        {"Return sends", "True", Qt::Key_Return, {}, u"hello"_s, 5, 5, u""_s, -1, -1, true},
        {"keypad Enter sends", "true", Qt::Key_Enter, {}, u"hello"_s, 5, 5, u""_s, -1, -1, true},
        // Before the settings' defaults are in (a fresh home, the first second): as they will make it.
        {"Return sends without a value yet", "", Qt::Key_Return, {}, u"hello"_s, 5, 5, u""_s, -1, -1, true},
        {"Return on nothing", "True", Qt::Key_Return, {}, u""_s, 0, 0, u""_s, 0, 0, false},
        {"Shift-Return mid-text", "True", Qt::Key_Return, Qt::ShiftModifier, u"abcd"_s, 2, 2, u"ab\rcd"_s, 3, 0, false},
        {"Option-Return over a selection", "True", Qt::Key_Return, Qt::AltModifier, u"abcd"_s, 1, 3, u"a\rd"_s, 2, 0,
         false},
        {"Return left to the field", "False", Qt::Key_Return, {}, u"ab"_s, 2, 2, u"ab\r"_s, 3, 0, false},
        {"Return left to the field in any case", "FALSE", Qt::Key_Return, {}, u"ab"_s, 2, 2, u"ab\r"_s, 3, 0, false},
        {"Command-A", "True", Qt::Key_A, Qt::ControlModifier, u"abcd"_s, 1, 1, u"abcd"_s, 4, 4, false},
        {"Command-Shift-A", "False", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, u"abcd"_s, 1, 1, u"abcd"_s, 4,
         4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Globals::ConversationHistory.clear();
        Globals::ConversationArray.clear();
        Globals::UseEnterAsSend = QString::fromLatin1(c.enterSends);
        setPrompt(c.before, c.selectionStart, c.selectionEnd);
        Keyboard::setNowForTests(c.held);

        QTest::keyClick(w->ChatPromptInput, c.key, c.held);

        EXPECT_EQ(Ui::Text(w->ChatPromptInput), c.after);
        const QTextCursor cursor = w->ChatPromptInput->textCursor();
        if (c.caret >= 0) {
            EXPECT_EQ(cursor.position(), c.caret);
        }
        if (c.selectedLength >= 0) {
            EXPECT_EQ(cursor.selectedText().size(), c.selectedLength);
        }
        EXPECT_EQ(Globals::ConversationHistory.contains(c.before) && !c.before.isEmpty(), c.sends);
    }
}

// Return pushes Send exactly as a click does: while Send is disabled nothing goes out and the text stays.
TEST_F(PromptAndSendTest, ReturnWhileSendIsDisabledSendsNothing)
{
    Globals::UseEnterAsSend = u"True"_s;
    w->SendButton->setEnabled(false);
    setPrompt(u"wait"_s, 4, 4);
    QTest::keyClick(w->ChatPromptInput, Qt::Key_Return);
    EXPECT_EQ(Ui::Text(w->ChatPromptInput), u"wait"_s);
    EXPECT_TRUE(Globals::ConversationHistory.isEmpty());
}

// Send appends the user's entry, shows the transcript, prepares the escaped request text and starts the
// request; the prompt field ends empty.
TEST_F(PromptAndSendTest, SendPreparesTheRequestText)
{
    struct Case {
        const char* name;
        const char* trim;
        QString expected;
    };
    const QString earlier = u"You:    \rhi\r\rAI:    \rhello\r\r"_s;
    // The chat goes to the maker's proxy on a fake that takes it and does not answer.
    FakeServer fake;
    fake.setFallback({.hold = true});
    const ServiceEndpoints::ScopedOverride endpoints(
        ServiceEndpoints::forHosts(fake.url(u""_s, false), fake.url(u""_s, false)));
    Globals::CurrentHiddenProxyServer = ServiceEndpoints::chatProxy();
    qsizetype sent = 0;
    const Case cases[] = {
        // Each entry followed by one space.
        {"trimmed list", "True", u"You:    \\nhi\\n\\n AI:    \\nhello\\n\\n You:    \\n\\\"two\\\"\\tlines\\n\\n "_s},
        // The whole transcript, the new entry included.
        {"whole transcript", "False",
         u"You:    \\nhi\\n\\nAI:    \\nhello\\n\\nYou:    \\n\\\"two\\\"\\tlines\\n\\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Globals::ContextMaxTokens = 4096;
        Globals::TrimConversation = QString::fromLatin1(c.trim);
        Globals::ConversationHistory = earlier;
        Globals::ConversationArray = {u"You:    \rhi\r\r"_s, u"AI:    \rhello\r\r"_s};
        Ui::SetText(w->ChatPromptInput, u"\"two\"\tlines"_s);

        QTest::mouseClick(w->SendButton, Qt::LeftButton);

        EXPECT_EQ(Globals::CurrentPrompt, u"\"two\"\tlines"_s);
        EXPECT_EQ(Globals::ConversationHistory, earlier + u"You:    \r\"two\"\tlines\r\r"_s);
        EXPECT_EQ(Ui::Text(w->ConversationField), Globals::ConversationHistory);
        EXPECT_EQ(Globals::PostContent, c.expected);
        EXPECT_TRUE(Ui::Text(w->ChatPromptInput).isEmpty());
        // The caret and the view at the newest entry.
        EXPECT_EQ(w->ConversationField->textCursor().position(), Globals::ConversationHistory.size());
        EXPECT_EQ(Globals::RequestType, RequestKind::None); // the thread runs on the next loop turn

        drainEvents();
        EXPECT_EQ(Globals::ChatPrompt, c.expected);
        EXPECT_EQ(Globals::RequestType, RequestKind::Post);
        EXPECT_TRUE(fake.waitForRequests(int(++sent)));
        EXPECT_EQ(fake.requests().last().path, ServicePaths::ChatProxy);
        Globals::RequestType = RequestKind::None;
    }
    EXPECT_TRUE(w->SendButton->isEnabled());
    EXPECT_EQ(w->SendButton->text(), u"Send"_s);
}

// Text stays as typed in memory whatever the charset (the charset applies where the request is written);
// spaces alone are a prompt, nothing at all is not.
TEST_F(PromptAndSendTest, SendKeepsTextAsTyped)
{
    struct Case {
        const char* charset;
        QString prompt;
        QString lost; // what the conversation file can't hold: told once the exchange ends, not at Send
    };
    const Case cases[] = {
        {"Japanese", u"\u3053\u3093\u306b\u3061\u306f"_s, {}},
        {"Japanese", u"\U0001F600"_s, u"\U0001F600"_s},
        {"Western", u"caf\u00e9"_s, {}},
        {"", u"   "_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt.toStdString());
        Globals::UserCharset = QString::fromLatin1(c.charset);
        Globals::TrimConversation = u"False"_s;
        Globals::ConversationHistory.clear();
        Ui::SetText(w->ChatPromptInput, c.prompt);
        w->SendButton_Action();
        EXPECT_EQ(Globals::CurrentPrompt, c.prompt);
        EXPECT_EQ(Globals::PostContent, u"You:    \\n"_s + c.prompt + u"\\n\\n"_s);
        EXPECT_TRUE(takeMessages().isEmpty());
        EXPECT_EQ(Globals::LostCharactersUntold, c.lost);
        Globals::LostCharactersUntold.clear();
    }

    Globals::ConversationHistory.clear();
    Ui::SetText(w->ChatPromptInput, {});
    w->SendButton_Action();
    EXPECT_TRUE(Globals::ConversationHistory.isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Line breaks at the end of a prompt (a Return the field took) go neither into the transcript nor into what is
// sent; those inside it stay; a prompt of line breaks alone sends nothing.
TEST_F(PromptAndSendTest, SendDropsTrailingLineBreaks)
{
    struct Case {
        QString prompt;
        QString sent; // empty: nothing sent
    };
    const Case cases[] = {
        {u"ab\r"_s, u"ab"_s},
        {u"ab\r\r\n"_s, u"ab"_s},
        {u"a\rb \r"_s, u"a\rb "_s},
        {u"\r\r"_s, {}},
    };
    Globals::TrimConversation = u"False"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt.toStdString());
        Globals::ConversationHistory.clear();
        Globals::ConversationArray.clear();
        Ui::SetText(w->ChatPromptInput, c.prompt);
        w->SendButton_Action();
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(Globals::ConversationHistory.isEmpty());
            continue;
        }
        EXPECT_EQ(Globals::CurrentPrompt, c.sent);
        EXPECT_EQ(Globals::ConversationHistory, u"You:    \r"_s + c.sent + u"\r\r"_s);
        EXPECT_EQ(Globals::PostContent, Globals::FormatPrompt(Globals::ConversationHistory));
    }
}

// A remotely locked chat never sends the lock text, whoever pushes Send.
TEST_F(PromptAndSendTest, LockedChatSendsNothing)
{
    w->RemoteLocked = true;
    Ui::SetText(w->ChatPromptInput, u"Sorry, this application has been disabled."_s);
    w->SendButton_Action();
    EXPECT_TRUE(Globals::ConversationHistory.isEmpty());
    drainEvents();
    EXPECT_EQ(Globals::RequestType, RequestKind::None); // no chat request was started
}

// A paste applies the charset once; other text changes do nothing.
TEST_F(PromptAndSendTest, PasteAppliesTheCharsetFont)
{
    Globals::UserCharset = u"Japanese"_s;
    const QString before = w->ChatPromptInput->font().family();
    w->ChatPromptInput->insertPlainText(u"typed"_s);
    EXPECT_EQ(w->ChatPromptInput->font().family(), before);

    Globals::ChatPromptInputPastePending = true;
    w->ChatPromptInput->insertPlainText(u"pasted"_s);
    EXPECT_FALSE(Globals::ChatPromptInputPastePending);
    EXPECT_NE(w->ChatPromptInput->font().family(), before);
}

// After an answer the caret rests 100 characters past the old end (or at the end of a short answer) and
// the view moves three lines further on.
TEST_F(PromptAndSendTest, AnswerView)
{
    QString transcript;
    for (int i = 0; i < 200; ++i)
        transcript += QString(60, u'x') + u'\r';
    Ui::SetText(w->ConversationField, transcript);
    QScrollBar* bar = w->ConversationField->verticalScrollBar();
    bar->setValue(0);

    Globals::UpdateResponseScrollPosition(u"answer"_s, 0);
    EXPECT_EQ(w->ConversationField->textCursor().position(), 100);
    EXPECT_FALSE(w->ConversationField->textCursor().hasSelection());
    EXPECT_EQ(bar->value(), 3);

    Ui::SetText(w->ConversationField, u"short"_s);
    Globals::UpdateResponseScrollPosition(u"answer"_s, 2);
    EXPECT_EQ(w->ConversationField->textCursor().position(), 5);
}

// Answers are spoken one after the other, none cut off, with CR turned into line breaks.
TEST_F(PromptAndSendTest, SpeakResponseQueues)
{
    RecordingSpeech& speech = RecordingSpeech::install();
    Globals::SpeakResponse(u"one\rtwo"_s);
    Globals::SpeakResponse(u"three"_s);
    speech.finishCurrent();
    EXPECT_EQ(speech.spoken, (QStringList{u"one\ntwo"_s, u"three"_s}));
}
