#include "OrvaneTest.h"

#include "state/Globals.h"
#include "chat/core/ChatCoreGlobals.h"
#include "chat/core/Models.h"

using namespace Qt::Literals::StringLiterals;

class ModelTest : public OrvaneTest {};

// Menu names and ids convert both ways ignoring case; anything unknown gives the default model.
TEST_F(ModelTest, ConvertsBetweenMenuNamesAndIds)
{
    struct Case {
        const char* value;
        bool toMenuName;
        const char* expected;
    };
    const Case cases[] = {
        {"gpt-5.6-luna", true, "ChatGPT 5.6 Luna"},
        {"GPT-5.4-MINI", true, "ChatGPT 5.4 mini"},
        {"gpt-5", true, "ChatGPT 5"},
        {"gpt-5.1", true, "ChatGPT 5.1"},
        {"gpt-6-luna", true, "ChatGPT 6 Luna"},
        {"my-own-model", true, "ChatGPT 5.6 Luna"},
        {"ChatGPT 5.6 Luna", true, "ChatGPT 5.6 Luna"}, // a menu name is not an id
        {"", true, "ChatGPT 5.6 Luna"},
        {"ChatGPT 5.6 Luna", false, "gpt-5.6-luna"},
        {"chatgpt 5.4 MINI", false, "gpt-5.4-mini"},
        {"ChatGPT 5", false, "gpt-5"},
        {"ChatGPT 5.1", false, "gpt-5.1"},
        {"ChatGPT 6 Luna", false, "gpt-6-luna"},
        {"ChatGPT 3.5 Turbo", false, "gpt-5.6-luna"},
        {"gpt-5", false, "gpt-5.6-luna"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Globals::ConvertAIModel(QString::fromUtf8(c.value), c.toMenuName), QString::fromUtf8(c.expected));
    }
}

// Each model's default reply limit (by menu name) and cap (by id); ids outside the table are capped at 8192
// and menu names outside it default to 4096.
TEST_F(ModelTest, ReplyLimitsAndCaps)
{
    struct Case {
        const char* menuName;
        const char* id;
        qint32 defaultLimit;
        qint32 cap;
    };
    const Case cases[] = {
        {"ChatGPT 5.6 Luna", "gpt-5.6-luna", 4096, 4096},
        {"ChatGPT 5.4 mini", "gpt-5.4-mini", 8192, 8192},
        {"ChatGPT 5", "gpt-5", 8192, 8192},
        {"ChatGPT 5.1", "gpt-5.1", 8192, 8192},
        {"ChatGPT 6 Luna", "gpt-6-luna", 4096, 4096},
        {"Something else", "my-own-model", 4096, 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(chat::defaultReplyLimit(QString::fromUtf8(c.menuName)), c.defaultLimit);
        EXPECT_EQ(chat::replyCap(QString::fromUtf8(c.id)), c.cap);
        EXPECT_EQ(chat::isTableModelId(QString::fromUtf8(c.id)), QString::fromUtf8(c.id) != u"my-own-model");
    }
}

// A custom model id is used only with a custom endpoint (either setting longer than 4 characters) and
// when it has at least 2 characters.
TEST_F(ModelTest, CustomModelNeedsACustomEndpoint)
{
    struct Case {
        const char* name;
        const char* httpsEndpoint;
        const char* proxyServer;
        const char* userModel;
        bool custom;
        const char* model;
    };
    const Case cases[] = {
        {"no endpoint", "", "", "my-model", false, "gpt-5.6-luna"},
        {"proxy of 4", "", "http", "my-model", false, "gpt-5.6-luna"},
        {"proxy of 5", "", "http:", "my-model", true, "my-model"},
        {"https endpoint of 4", "abcd", "", "my-model", false, "gpt-5.6-luna"},
        {"https endpoint of 5", "abcde", "", "my-model", true, "my-model"},
        {"custom id of 1", "https://example.test", "", "m", true, "gpt-5.6-luna"},
        {"custom id of 2", "https://example.test", "", "mm", true, "mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Globals::UserHTTPSEndpoint = QString::fromUtf8(c.httpsEndpoint);
        Globals::CurrentProxyServer = QString::fromUtf8(c.proxyServer);
        Globals::UserAIModel = QString::fromUtf8(c.userModel);
        EXPECT_EQ(Globals::UsesCustomChatEndpoint(), c.custom);
        EXPECT_EQ(chat::requestModel(), QString::fromUtf8(c.model));
    }
}
