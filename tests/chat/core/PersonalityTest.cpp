#include "OrvaneTest.h"

#include "state/Globals.h"
#include "chat/core/ChatCoreGlobals.h"
#include "chat/core/Personalities.h"
#include "platform/ServiceEndpoints.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

class PersonalityTest : public OrvaneTest {};

// Each preset gives its exact prompt and label, whatever the case of its name; the menu lists them in the
// same order with "Custom" last.
TEST_F(PersonalityTest, PresetsGiveTheirPromptAndLabel)
{
    QFile file(QString::fromUtf8(ORVANE_TEST_DATA "/personalities.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    const auto& table = chat::personalities();
    ASSERT_EQ(table.size(), lines.size() + 1);
    EXPECT_EQ(table.constLast().menuName, u"Custom"_s);

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        ASSERT_EQ(fields.size(), 3);
        const QString name = QString::fromUtf8(fields[0]);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(table[i].menuName, name);

        for (const QString& spelled : {name, name.toLower(), name.toUpper()}) {
            Globals::UserPersonality = spelled;
            Globals::AIResponder = u"previous:"_s;
            Globals::SetPromptPrefs();
            EXPECT_EQ(Globals::InitialPrompt.toUtf8(), fields[2]);
            if (i > 0) {
                EXPECT_EQ(Globals::AIResponder.toUtf8(), fields[1]);
            }
        }
    }
}

// The odd characters of Morbo's prompt are kept as stored, not "repaired".
TEST_F(PersonalityTest, MorboPromptKeepsItsStoredCharacters)
{
    const QByteArray stored = "news reporter from \xE2\x80\x9A\xC3\xA0\xC3\xB6"
                              "2 News.";
    EXPECT_TRUE(Globals::GetInitialPrompt(u"Morbo"_s).toUtf8().contains(stored));
}

// "Custom" takes the user's own prompt, even an empty one, and answers as "AI:".
TEST_F(PersonalityTest, CustomUsesTheUsersPrompt)
{
    Globals::UserPersonality = u"Custom"_s;
    Globals::CustomPrompt = u"Answer in haiku."_s;
    Globals::SetPromptPrefs();
    EXPECT_EQ(Globals::InitialPrompt, u"Answer in haiku."_s);
    EXPECT_EQ(Globals::AIResponder, u"AI:"_s);

    Globals::CustomPrompt.clear();
    Globals::SetPromptPrefs();
    EXPECT_EQ(Globals::InitialPrompt, QString());
    EXPECT_EQ(Globals::AIResponder, u"AI:"_s);
}

// A name outside the table sends no system prompt and keeps the label answers had.
TEST_F(PersonalityTest, UnknownNameKeepsThePreviousLabel)
{
    Globals::UserPersonality = u"Watto"_s;
    Globals::SetPromptPrefs();
    Globals::UserPersonality = u"Nobody"_s;
    Globals::SetPromptPrefs();
    EXPECT_EQ(Globals::InitialPrompt, QString());
    EXPECT_EQ(Globals::AIResponder, u"Watto:"_s);
    EXPECT_EQ(Globals::GetInitialPrompt(QString()), QString());
}

// "Default" answers as "ChatGPT:" only while chats go to the maker's own chat proxy (the whole address,
// any case); with another address, or none yet, as "AI:".
TEST_F(PersonalityTest, DefaultLabelFollowsTheChatAddress)
{
    ServiceEndpoints::ScopedOverride endpoints(
        ServiceEndpoints::forHosts(u"http://proxy.example.test"_s, u"http://web.example.test"_s));
    const QString proxy = ServiceEndpoints::chatProxy();
    struct Case {
        QString address;
        const char* label;
    };
    const Case cases[] = {
        {proxy, "ChatGPT:"},     {proxy.toUpper(), "ChatGPT:"},
        {proxy + u"x"_s, "AI:"}, {u"http://127.0.0.1:8080/v1/chat/completions"_s, "AI:"},
        {QString(), "AI:"},
    };
    Globals::UserPersonality = u"default"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        Globals::CurrentHiddenProxyServer = c.address;
        Globals::SetPromptPrefs();
        EXPECT_EQ(Globals::AIResponder, QString::fromUtf8(c.label));
        EXPECT_EQ(Globals::InitialPrompt, u"You are a helpful assistant."_s);
    }
}
