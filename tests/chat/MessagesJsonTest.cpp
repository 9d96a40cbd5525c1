// The chat request body as the request code builds it: the model in force, the fallback message, and the
// role trace of the debug tools.
#include "Golden.h"
#include "core/RequestBodyFixture.h"

#include "state/Globals.h"
#include "chat/ChatGlobals.h"
#include "chat/core/RequestBody.h"
#include "service/DebugTools.h"

#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace {

class MessagesJsonTest : public RequestBodyFixture {};

} // namespace

// A system prompt and an exchange give exactly this body, one line without white space, whichever peer.
TEST_F(MessagesJsonTest, GoldenBodyForAnExchange)
{
    Globals::ConversationArray = {userEntry(u"Hi"_s), answerEntry(u"Hello!\rHow can I help?"_s),
                                  userEntry(u"Say \"x\""_s)};
    const QByteArray body = chat::requestBody(chat::Peer::Standard, Globals::EffectiveChatModel());
    expectMatchesGolden(body, u"body-exchange.json"_s);
    EXPECT_EQ(chat::requestBody(chat::Peer::Proxy, Globals::EffectiveChatModel()), body);
    EXPECT_EQ(Globals::BuildChatMessagesJSON().toUtf8(), body);
}

// The prompt Send prepared goes in as the one user message only when no entry of the list is sent.
TEST_F(MessagesJsonTest, FallbackMessageOnlyWhenNothingElseIsSent)
{
    Globals::ChatPrompt = u"Testing \\\"escaped\\\""_s;
    const QString start =
        uR"({"model":"gpt-5.6-luna","messages":[{"role":"system","content":"You are a helpful assistant."})"_s;
    const QString fallback = uR"(,{"role":"user","content":"Testing \"escaped\""})"_s;
    const QString end = uR"(],"temperature":0.2})"_s;

    Globals::ConversationArray = {u"Morbo:    \rOLD\r\r"_s, userEntry(u"  \r "_s)};
    EXPECT_EQ(Globals::BuildChatMessagesJSON(), start + fallback + end);

    Globals::ConversationArray.append(userEntry(u"real"_s));
    EXPECT_EQ(Globals::BuildChatMessagesJSON(), start + uR"(,{"role":"user","content":"real"})"_s + end);

    Globals::ConversationArray.clear();
    Globals::ChatPrompt.clear();
    EXPECT_EQ(Globals::BuildChatMessagesJSON(), start + end);

    Globals::InitialPrompt.clear();
    EXPECT_EQ(Globals::BuildChatMessagesJSON(),
              uR"({"model":"gpt-5.6-luna","messages":[{"role":"system","content":""}],"temperature":0.2})"_s);
}

// While the debug-tools window is open, building a body shows the messages sent and their roles.
TEST_F(MessagesJsonTest, DebugWindowShowsTheRoleTrace)
{
    Globals::ConversationArray = {userEntry(u"a"_s), answerEntry(u"b"_s), u"Morbo:    \rc\r\r"_s, userEntry(u"d"_s)};
    Globals::BuildChatMessagesJSON();
    EXPECT_EQ(DebugTools::existing(), nullptr);

    Globals::DebugWindowOpen = true;
    Globals::BuildChatMessagesJSON();
    EXPECT_EQ(DebugTools::instance().DebugMessages->text(), u"4 sys+u+a+u"_s);

    Globals::ConversationArray.clear();
    Globals::ChatPrompt = u"Testing"_s;
    Globals::BuildChatMessagesJSON();
    EXPECT_EQ(DebugTools::instance().DebugMessages->text(), u"2 sys+u"_s);

    Globals::ChatPrompt.clear();
    Globals::BuildChatMessagesJSON();
    EXPECT_EQ(DebugTools::instance().DebugMessages->text(), u"1 sys"_s);
}
