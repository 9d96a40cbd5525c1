// What the conversation file can't keep is told once per exchange: the prompt's losses and the answer's
// together, each character once.
#include "FakeServer.h"
#include "TransportFixture.h"

#include "state/Globals.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray CHAT_PATH = "/v1/chat/completions";

// A standard chat document whose answer is `text`, sent as UTF-8 as a standard service does.
QByteArray chatDocument(const QString& text)
{
    return R"({"choices":[{"message":{"role":"assistant","content":")" + text.toUtf8() + R"("}}]})";
}

// The characters a lost-characters box names, or "" for any other box.
QString namedIn(const QString& box)
{
    const QString lead = u" character set and were written as \"?\": "_s;
    const qsizetype at = box.indexOf(lead);
    if (!box.startsWith(u"Some characters can't be kept with the "_s) || at < 0)
        return {};
    const qsizetype start = at + lead.size();
    return box.mid(start, box.indexOf(u"\r\r"_s, start) - start);
}

class LostCharactersTest : public TransportTest {
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        // The user's own service: its answers come as UTF-8 and keep every character until the file.
        Globals::OverridePOST = u"True"_s;
        Globals::CurrentProxyServer = fake.url(QString::fromLatin1(CHAT_PATH));
        Globals::APIKey = u"sk-test"_s;
    }

    // One exchange; the boxes it left.
    QStringList exchange(const QString& prompt, const localservice::ScriptedReply& reply)
    {
        const qsizetype before = fake.requests().size();
        fake.enqueue(CHAT_PATH, reply);
        sendPrompt(prompt);
        EXPECT_TRUE(fake.waitForRequests(int(before) + 1));
        EXPECT_TRUE(waitForRequestsToEnd());
        return takeMessages();
    }

    FakeServer fake;
};

} // namespace

// Exchanges one after the other in one conversation, as the user found it: a Japanese conversation whose
// prompt and answer both lose characters names all of them in one box, and every later exchange that loses
// any names its own again, even those told before.
TEST_F(LostCharactersTest, EachExchangeNamesThePromptsAndTheAnswersLosses)
{
    struct Case {
        const char* name;
        QString prompt;
        QString answer;
        QString named; // space-separated, as the box lists them; empty: no box
    };
    const Case cases[] = {
        // "Ж" and "日本" are in Shift JIS; "ő", "é" and "€" are not.
        {"both lose, one character twice", u"\u0416 \u0151 \u65e5\u672c \u00e9 \u20ac end"_s,
         u"Yes \u2013 na\u00efve \u00e9"_s, u"\u0151 \u00e9 \u20ac \u2013 \u00ef"_s},
        {"both lose again", u"\u0151"_s, u"\u00e9 \u2013 \u00ef"_s, u"\u0151 \u00e9 \u2013 \u00ef"_s},
        {"neither loses", u"\u65e5\u672c"_s, u"\u306f\u3044"_s, QString()},
        {"only the prompt loses", u"caf\u00e9"_s, u"\u306f\u3044"_s, u"\u00e9"_s},
        {"only the answer loses", u"\u65e5\u672c"_s, u"\U0001F600 ok \U0001F600"_s, u"\U0001F600"_s},
    };
    Globals::UserCharset = u"Japanese"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList boxes = exchange(c.prompt, {.body = chatDocument(c.answer)});
        if (c.named.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
            continue;
        }
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
        EXPECT_EQ(namedIn(boxes[0]), c.named) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].startsWith(u"Some characters can't be kept with the Japanese character set"_s));
    }
}

// An exchange that ends without an answer still names what its prompt lost, once, and the next exchange
// names only its own.
TEST_F(LostCharactersTest, AFailedExchangeNamesItsPromptsLosses)
{
    Globals::UserCharset = u"Western"_s;
    const QStringList failed = exchange(u"arrow \u2192 and \u65e5"_s, {.status = 500, .body = "broken"});
    ASSERT_EQ(failed.size(), 2) << failed.join(u'|').toStdString();
    EXPECT_EQ(namedIn(failed[0]), QString()); // the failure's own box first
    EXPECT_EQ(namedIn(failed[1]), u"\u2192 \u65e5"_s);

    const QStringList next = exchange(u"plain"_s, {.body = chatDocument(u"\u4e2d"_s)});
    ASSERT_EQ(next.size(), 1) << next.join(u'|').toStdString();
    EXPECT_EQ(namedIn(next[0]), u"\u4e2d"_s);
}
