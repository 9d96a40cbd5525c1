#include "OrvaneTest.h"

#include "state/Globals.h"
#include "chat/ChatGlobals.h"
#include "conversations/core/ConversationFiles.h"
#include "service/DebugTools.h"

#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace {

// Test texts write CR as "|" so the tables read like the transcript.
QString cr(const char* text) { return QString::fromUtf8(text).replace(u'|', u'\r'); }

// The message list as the request sees it: "role: body" for every entry that is sent.
QStringList sentMessages()
{
    QStringList out;
    for (const QString& entry : Globals::ConversationArray) {
        const QString role = Globals::ConversationEntryRole(entry);
        const QString body = Globals::ConversationEntryBody(entry);
        if (!role.isEmpty() && !body.isEmpty())
            out.append(role + u": "_s + QString(body).replace(u'\r', u'|'));
    }
    return out;
}

} // namespace

class MessageListTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        Globals::Language = u"English"_s;
        Globals::AIResponder = u"AI:"_s;
        Globals::TrimConversation = u"False"_s;
    }
};

// One appended message: the entry's clean-up, the list entry and the transcript, and the "User:" markers of
// the transcript turned back into the user's label.
TEST_F(MessageListTest, AppendsOneMessageToListAndTranscript)
{
    struct Case {
        const char* name;
        const char* language;
        const char* label;
        const char* text;
        const char* transcriptBefore;
        const char* entry; // as listed and appended, before the two CRs
        const char* transcriptAfter;
    };
    const Case cases[] = {
        {"user", "English", "You:", "Hello", "", "You:    |Hello", "You:    |Hello||"},
        {"slovenian user", "Slovenian", "Ti:", "Zdravo", "", "Ti:    |Zdravo", "Ti:    |Zdravo||"},
        {"answer with breaks", "English", "AI:", "First<br>second<BR>third", "", "AI:    |First|second|third",
         "AI:    |First|second|third||"},
        {"label and break removed", "English", "AI:", "AI:<br><br>Word", "", "AI:    ||Word", "AI:    ||Word||"},
        {"label, blank, break removed", "English", "AI:", "Hi ai: <br>there", "", "AI:    |Hi there",
         "AI:    |Hi there||"},
        {"label, four blanks, break removed", "English", "AI:", "Hi AI:    <br>there", "", "AI:    |Hi there",
         "AI:    |Hi there||"},
        {"repeated label", "English", "ChatGPT:", "ChatGPT: Hi", "", "ChatGPT:    | Hi", "ChatGPT:    | Hi||"},
        {"repeated label in other letters", "English", "ChatGPT:", "chatgpt: Hi", "", "ChatGPT:    | Hi",
         "ChatGPT:    | Hi||"},
        {"label line repeated further on", "English", "AI:", "Hi|AI:    |ai: again", "", "AI:    |Hi|AI:    | again",
         "AI:    |Hi|AI:    | again||"},
        {"three blanks are no label line", "English", "AI:", "Hi|AI:   |AI: again", "", "AI:    |Hi|AI:   |AI: again",
         "AI:    |Hi|AI:   |AI: again||"},
        {"user's label line in an answer", "English", "AI:", "Hi|YOU:    |there", "You:    |Q||",
         "AI:    |Hi|YOU:    |there", "You:    |Q||AI:    |Hi|YOU:    |there||"},
        {"marker restored", "English", "AI:", "Yes", "User:    |Hi||", "AI:    |Yes", "You:    |Hi||AI:    |Yes||"},
        {"marker restored in slovenian", "Slovenian", "AI:", "Da", "user:    |Hi||", "AI:    |Da",
         "Ti:    |Hi||AI:    |Da||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Globals::Language = QString::fromUtf8(c.language);
        Globals::ConversationArray.clear();
        Globals::ConversationHistory = cr(c.transcriptBefore);
        Globals::UpdateConversationHistory(QString::fromUtf8(c.label), cr(c.text));
        EXPECT_EQ(Globals::ConversationArray, QStringList{cr(c.entry) + u"\r\r"_s});
        EXPECT_EQ(Globals::ConversationHistory, cr(c.transcriptAfter));
    }
}

// Trimming drops the oldest entries first, one at a time as the limit needs; without trimming nothing goes.
TEST_F(MessageListTest, TrimmingDropsTheOldestEntries)
{
    Globals::ContextMaxTokens = 10;
    const QStringList entries{u"You:    \rfirst\r\r"_s, u"AI:    \rsecond\r\r"_s, u"You:    \rthird\r\r"_s,
                              u"AI:    \rfourth\r\r"_s};
    // 16 characters each: 4 estimated tokens, so two fit under 10.
    for (const auto& e : entries)
        ASSERT_EQ(e.size(), 16);

    Globals::TrimConversation = u"true"_s;
    for (const auto& e : entries)
        Globals::AddMessage(e);
    EXPECT_EQ(Globals::ConversationArray, entries.mid(2));

    Globals::ConversationArray.clear();
    Globals::TrimConversation = u"False"_s;
    for (const auto& e : entries)
        Globals::AddMessage(e);
    EXPECT_EQ(Globals::ConversationArray, entries);
}

// The newest entry is never trimmed away, even when the system prompt alone is over the limit.
TEST_F(MessageListTest, TrimmingKeepsTheNewestEntry)
{
    Globals::TrimConversation = u"True"_s;
    Globals::InitialPrompt = u"You are a helpful assistant."_s;
    Globals::ContextMaxTokens = 1;
    Globals::AddMessage(u"You:    \rhi\r\r"_s);
    Globals::AddMessage(u"AI:    \rhello\r\r"_s);
    EXPECT_EQ(Globals::ConversationArray, QStringList{u"AI:    \rhello\r\r"_s});
}

// The estimate is the characters of the system prompt and the list over 4, halves rounded up; in a script
// charset the entries count their encoded bytes.
TEST_F(MessageListTest, EstimatesContextTokens)
{
    Globals::InitialPrompt = u"0123456789"_s;
    EXPECT_EQ(Globals::EstimateContextTokens(), 3);
    Globals::ConversationArray = {u"ab"_s};
    EXPECT_EQ(Globals::EstimateContextTokens(), 3);
    Globals::ConversationArray = {u"\u65e5\u672c"_s};
    EXPECT_EQ(Globals::EstimateContextTokens(), 3);
    Globals::UserCharset = u"Japanese"_s;
    EXPECT_EQ(Globals::EstimateContextTokens(), 4); // 10 + 4 bytes
}

// A transcript reloaded from a file rebuilds the messages the live conversation sent, later paragraphs of
// a long answer included.
TEST_F(MessageListTest, ReloadedTranscriptRebuildsTheSameMessages)
{
    Globals::AIResponder = u"ChatGPT:"_s;
    Globals::UpdateConversationHistory(Globals::LocalisedID(), u"  Tell me three things."_s);
    Globals::UpdateConversationHistory(u"ChatGPT:"_s, u"Intro.<br><br>Point one.<br><br>Point two.<br><br><br>End."_s);
    Globals::UpdateConversationHistory(Globals::LocalisedID(), u"Thanks\r\rbye"_s);
    Globals::UpdateConversationHistory(u"ChatGPT:"_s, u"Bye."_s);
    const QStringList live = sentMessages();
    ASSERT_EQ(live,
              (QStringList{u"user: Tell me three things."_s, u"assistant: Intro.||Point one.||Point two.|||End."_s,
                           u"user: Thanks||bye"_s, u"assistant: Bye."_s}));
    const QString liveBody = Globals::BuildChatMessagesJSON();

    Globals::ConversationArray = {u"stale"_s};
    Globals::LoadMessages();
    EXPECT_EQ(sentMessages(), live);
    EXPECT_EQ(Globals::BuildChatMessagesJSON(), liveBody);
}

// Paragraphs under a label that is no longer current join the message before them; text before the first
// label is kept apart and never sent.
TEST_F(MessageListTest, ReloadJoinsParagraphsOfUnknownLabels)
{
    Globals::ConversationHistory =
        cr("Preamble|of two lines||You:    |Question||Morbo:    |OLD ANSWER||AI:    |New answer||");
    Globals::LoadMessages();
    EXPECT_EQ(Globals::ConversationArray.size(), 3);
    EXPECT_EQ(sentMessages(), (QStringList{u"user: Question||Morbo:    |OLD ANSWER"_s, u"assistant: New answer"_s}));
}

// The request's "User:" markers are turned back into the user's label.
TEST_F(MessageListTest, UserMarkersRoundTrip)
{
    for (const char* language : {"English", "Slovenian"}) {
        SCOPED_TRACE(language);
        Globals::Language = QString::fromUtf8(language);
        const QString label = Globals::LocalisedID();
        const QString transcript = label + cr("    |Hi||AI:    |Hello||") + label + cr("    |Again||");
        Globals::ConversationHistory = transcript;
        Globals::MarkUserLabels();
        EXPECT_EQ(Globals::ConversationHistory, cr("User:    |Hi||AI:    |Hello||User:    |Again||"));
        Globals::RestoreUserLabels();
        EXPECT_EQ(Globals::ConversationHistory, transcript);
    }
}

// The conversation file gets each message as it came, before the clean-up of the listed entry.
TEST_F(MessageListTest, ConversationFileGetsTheMessageAsItCame)
{
    Globals::UpdateConversationHistory(u"You:"_s, u"Hi"_s);
    Globals::UpdateConversationHistory(u"AI:"_s, u"AI:<br><br>Word"_s);
    ASSERT_FALSE(Globals::CurrentConversation.isEmpty());
    EXPECT_EQ(readFile(conversations::conversationsFolder() + u'/' + Globals::CurrentConversation),
              QByteArray("You:    \rHi\r\rAI:    \rAI:\r\rWord\r\r"));
    EXPECT_EQ(Globals::ConversationArray.constLast(), cr("AI:    ||Word||"));
}

// A new conversation file starts with the transcript so far, its "User:" markers already turned back.
TEST_F(MessageListTest, NewConversationFileGetsTheUsersLabels)
{
    Globals::ConversationHistory = cr("User:    |Hi||");
    Globals::UpdateConversationHistory(u"AI:"_s, u"Yes"_s);
    EXPECT_EQ(readFile(conversations::conversationsFolder() + u'/' + Globals::CurrentConversation),
              QByteArray("You:    \rHi\r\rAI:    \rYes\r\r"));
}

// While the debug-tools window is open it shows the list's size and the estimate against the limit.
TEST_F(MessageListTest, DebugWindowShowsTheCounts)
{
    Globals::InitialPrompt = u"0123456789"_s;
    Globals::ContextMaxTokens = 4096;
    Globals::AddMessage(u"ab"_s);
    EXPECT_EQ(DebugTools::existing(), nullptr);

    Globals::DebugWindowOpen = true;
    Globals::AddMessage(u"cd"_s);
    ASSERT_NE(DebugTools::existing(), nullptr);
    EXPECT_EQ(DebugTools::existing()->DebugMessages->text(), u"2"_s);
    EXPECT_EQ(DebugTools::existing()->DebugTotalTokens->text(), u"4/4096"_s); // 14 / 4 rounded
}
