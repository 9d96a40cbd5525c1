#include "OrvaneTest.h"

#include "state/Globals.h"
#include "chat/ChatGlobals.h"
#include "chat/core/Personalities.h"
#include "platform/ServiceEndpoints.h"

#include <QFile>

class PersonalityTest : public OrvaneTest {};

// Each preset gives its exact prompt and label, whatever the case of its name; the menu lists them in the
// same order with "Custom" last.
TEST_F(PersonalityTest, PresetsGiveTheirPromptAndLabel)
{
    QFile file(QStringLiteral(ORVANE_TEST_DATA "/personalities.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    const auto& table = chat::personalities();
    ASSERT_EQ(table.size(), lines.size() + 1);
    EXPECT_EQ(table.constLast().menuName, QStringLiteral("Custom"));

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        ASSERT_EQ(fields.size(), 3);
        const QString name = QString::fromUtf8(fields[0]);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(table[i].menuName, name);

        for (const QString& spelled : {name, name.toLower(), name.toUpper()}) {
            Globals::UserPersonality = spelled;
            Globals::AIResponder = QStringLiteral("previous:");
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
    EXPECT_TRUE(Globals::GetInitialPrompt(QStringLiteral("Morbo")).toUtf8().contains(stored));
}

// "Custom" takes the user's own prompt, even an empty one, and answers as "AI:".
TEST_F(PersonalityTest, CustomUsesTheUsersPrompt)
{
    Globals::UserPersonality = QStringLiteral("Custom");
    Globals::CustomPrompt = QStringLiteral("Answer in haiku.");
    Globals::SetPromptPrefs();
    EXPECT_EQ(Globals::InitialPrompt, QStringLiteral("Answer in haiku."));
    EXPECT_EQ(Globals::AIResponder, QStringLiteral("AI:"));

    Globals::CustomPrompt.clear();
    Globals::SetPromptPrefs();
    EXPECT_EQ(Globals::InitialPrompt, QString());
    EXPECT_EQ(Globals::AIResponder, QStringLiteral("AI:"));
}

// A name outside the table sends no system prompt and keeps the label answers had.
TEST_F(PersonalityTest, UnknownNameKeepsThePreviousLabel)
{
    Globals::UserPersonality = QStringLiteral("Watto");
    Globals::SetPromptPrefs();
    Globals::UserPersonality = QStringLiteral("Nobody");
    Globals::SetPromptPrefs();
    EXPECT_EQ(Globals::InitialPrompt, QString());
    EXPECT_EQ(Globals::AIResponder, QStringLiteral("Watto:"));
    EXPECT_EQ(Globals::GetInitialPrompt(QString()), QString());
}

// "Default" answers as "ChatGPT:" only while chats go to the maker's own chat proxy (the whole address,
// any case); with another address, or none yet, as "AI:".
TEST_F(PersonalityTest, DefaultLabelFollowsTheChatAddress)
{
    ServiceEndpoints::ScopedOverride endpoints(ServiceEndpoints::forHosts(QStringLiteral("http://proxy.example.test"),
                                                                          QStringLiteral("http://web.example.test")));
    const QString proxy = ServiceEndpoints::chatProxy();
    struct Case {
        QString address;
        const char* label;
    };
    const Case cases[] = {
        {proxy, "ChatGPT:"},
        {proxy.toUpper(), "ChatGPT:"},
        {proxy + QStringLiteral("x"), "AI:"},
        {QStringLiteral("http://127.0.0.1:8080/v1/chat/completions"), "AI:"},
        {QString(), "AI:"},
    };
    Globals::UserPersonality = QStringLiteral("default");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        Globals::CurrentHiddenProxyServer = c.address;
        Globals::SetPromptPrefs();
        EXPECT_EQ(Globals::AIResponder, QString::fromUtf8(c.label));
        EXPECT_EQ(Globals::InitialPrompt, QStringLiteral("You are a helpful assistant."));
    }
}
