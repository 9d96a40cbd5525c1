// The model in force and the token limits, as the settings window shows them.
#include "OrvaneTest.h"

#include "state/Globals.h"
#include "chat/ChatGlobals.h"
#include "chat/core/Models.h"
#include "settings/PreferencesWindow.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

class TokenLimitsTest : public OrvaneTest {};

namespace {

void chooseModel(const char* menuText)
{
    QComboBox* menu = PreferencesWindow::instance().aiModelInput;
    menu->clear();
    for (const auto& m : chat::chatModels())
        menu->addItem(m.menuName);
    const QString text = QString::fromUtf8(menuText);
    if (menu->findText(text) < 0)
        menu->addItem(text);
    menu->setCurrentText(text);
}

} // namespace

// Without a custom model the settings window's choice names the model; a choice shorter than 2 characters
// or outside the table gives the default.
TEST_F(TokenLimitsTest, MenuChoiceNamesTheModel)
{
    struct Case {
        const char* menuText;
        const char* model;
    };
    const Case cases[] = {
        {"ChatGPT 5", "gpt-5"},     {"ChatGPT 6 Luna", "gpt-6-luna"},
        {"chatgpt 5.1", "gpt-5.1"}, {"ChatGPT 3.5 Turbo", "gpt-5.6-luna"},
        {"X", "gpt-5.6-luna"},      {"", "gpt-5.6-luna"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuText);
        chooseModel(c.menuText);
        EXPECT_EQ(Globals::EffectiveChatModel(), QString::fromUtf8(c.model));
    }
    Globals::CurrentProxyServer = u"http://127.0.0.1:9/v1"_s;
    Globals::UserAIModel = u"local-model"_s;
    EXPECT_EQ(Globals::EffectiveChatModel(), u"local-model"_s);
}

// With no settings window (closed by Cancel), requests keep the model in force instead of making the window
// afresh and reading its placeholder row.
TEST_F(TokenLimitsTest, ModelInForceWithoutASettingsWindow)
{
    Globals::CurrentAiModel = u"gpt-5.1"_s;
    EXPECT_EQ(Globals::EffectiveChatModel(), u"gpt-5.1"_s);
    Globals::CurrentAiModel = u"something-old"_s;
    EXPECT_EQ(Globals::EffectiveChatModel(), u"gpt-5.6-luna"_s);
    EXPECT_EQ(PreferencesWindow::existing(), nullptr);
}

// The reply limit, in the setting or typed in its field, is capped at the model's cap; both then show the
// cap. Anything at or below the cap stays, zero and negative values included.
TEST_F(TokenLimitsTest, ReplyLimitIsCappedForTheModel)
{
    struct Case {
        const char* model;
        qint32 maxTokens;
        const char* field;
        qint32 expectedTokens;
        const char* expectedField;
    };
    const Case cases[] = {
        {"gpt-6-luna", 5000, "5000", 4096, "4096"},
        {"gpt-5", 5000, "5000", 5000, "5000"},
        {"my-model", 5000, "5000", 5000, "5000"},
        {"my-model", 9000, "9000", 8192, "8192"},
        {"gpt-5.6-luna", 4000, "9999", 4096, "4096"},
        {"GPT-5.6-LUNA", 4097, "", 4096, "4096"},
        {"gpt-5.6-luna", 100, "  5000 tokens", 4096, "4096"},
        {"gpt-5.6-luna", 0, "-5", 0, "-5"},
        {"gpt-5.4-mini", 8192, "8192", 8192, "8192"},
        {"gpt-5.6-luna", 100, "lots", 100, "lots"},
        {"gpt-5", 100, "99999999999999999999999", 8192, "8192"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.field);
        Globals::CurrentAiModel = QString::fromUtf8(c.model);
        Globals::MaxTokens = c.maxTokens;
        PreferencesWindow::instance().TokensValue->setText(QString::fromUtf8(c.field));
        Globals::SetMaxTokens();
        EXPECT_EQ(Globals::MaxTokens, c.expectedTokens);
        EXPECT_EQ(PreferencesWindow::instance().TokensValue->text(), QString::fromUtf8(c.expectedField));
    }
}

// Choosing a model sets its default reply limit in the field and the setting, even below what was there.
TEST_F(TokenLimitsTest, ChoosingAModelSetsItsDefaultReplyLimit)
{
    struct Case {
        const char* menuText;
        qint32 limit;
    };
    const Case cases[] = {{"ChatGPT 5.6 Luna", 4096}, {"ChatGPT 5.4 mini", 8192}, {"ChatGPT 5", 8192},
                          {"ChatGPT 5.1", 8192},      {"ChatGPT 6 Luna", 4096},   {"ChatGPT 3.5 Turbo", 4096}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuText);
        chooseModel(c.menuText);
        Globals::MaxTokens = 1000;
        PreferencesWindow::instance().TokensValue->setText(u"1000"_s);
        Globals::SetDefaultTokenLimit();
        EXPECT_EQ(Globals::MaxTokens, c.limit);
        EXPECT_EQ(PreferencesWindow::instance().TokensValue->text(), QString::number(c.limit));
    }
}

// The context limit stays within 32000, and one below 1 becomes 4096; the field shows the value in force
// whenever it changes.
TEST_F(TokenLimitsTest, ContextLimitIsBounded)
{
    struct Case {
        qint32 limit;
        const char* field;
        qint32 expectedLimit;
        const char* expectedField;
    };
    const Case cases[] = {
        {40000, "40000", 32000, "32000"}, {32000, "32000", 32000, "32000"}, {0, "0", 4096, "4096"},
        {-5, "-5", 4096, "4096"},         {100, "50000", 32000, "32000"},   {100, "abc", 100, "abc"},
        {32001, "", 32000, "32000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        Globals::ContextMaxTokens = c.limit;
        PreferencesWindow::instance().ContextTokensValue->setText(QString::fromUtf8(c.field));
        Globals::SetContextMaxTokens();
        EXPECT_EQ(Globals::ContextMaxTokens, c.expectedLimit);
        EXPECT_EQ(PreferencesWindow::instance().ContextTokensValue->text(), QString::fromUtf8(c.expectedField));
    }
}
