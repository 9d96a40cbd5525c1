#include "Golden.h"
#include "Python.h"
#include "RequestBodyFixture.h"

#include "state/Globals.h"
#include "chat/core/ChatCoreGlobals.h"
#include "chat/core/Models.h"
#include "chat/core/RequestBody.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Python reads each body (one hex line each, Latin-1 view for the proxy's mixed encodings) strictly and prints
// the model, temperature and every message's role and content as hex of UTF-8, decoding the contents of
// messages after the system message with `codec`.
QList<QList<QByteArray>> parseWithPython(const QList<QByteArray>& bodies, const char* codec = "utf-8",
                                         bool latin1View = false)
{
    QByteArray input;
    for (const auto& b : bodies)
        input += b.toHex() + '\n';
    const QByteArray out = runPython(uR"(
import json, sys
codec, latin1 = '%1', %2
for line in sys.stdin.read().split():
    raw = bytes.fromhex(line)
    doc = json.loads(raw.decode('latin-1') if latin1 else raw.decode('utf-8'))
    assert set(doc) == {'model', 'messages', 'temperature'}, doc.keys()
    assert isinstance(doc['temperature'], (int, float))
    fields = [doc['model'], repr(doc['temperature'])]
    for i, m in enumerate(doc['messages']):
        assert set(m) == {'role', 'content'}
        content = m['content']
        if latin1:
            content = content.encode('latin-1').decode('utf-8' if i == 0 else codec)
        fields += [m['role'], content]
    print(' '.join(f.encode('utf-8').hex() for f in fields))
)"_s.arg(QLatin1String(codec), latin1View ? u"True"_s : u"False"_s),
                                     {}, input);
    QList<QList<QByteArray>> parsed;
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QList<QByteArray> fields;
        for (const QByteArray& hex : line.split(' '))
            fields.append(QByteArray::fromHex(hex));
        parsed.append(fields);
    }
    return parsed;
}

} // namespace

class RequestBodyTest : public RequestBodyFixture {};

// JSON string escaping: the five characters in order, and every other control character as \u00XX.
TEST_F(RequestBodyTest, FormatPromptEscapesForJson)
{
    struct Case {
        const char* name;
        QString text;
        QString escaped;
    };
    const Case cases[] = {
        {"quote", u"say \"hi\""_s, u"say \\\"hi\\\""_s},
        {"backslash", u"C:\\dir\\n"_s, u"C:\\\\dir\\\\n"_s},
        {"escaped quote", u"\\\""_s, u"\\\\\\\""_s},
        {"tab", u"a\tb"_s, u"a\\tb"_s},
        {"line ends", u"a\rb\nc\r\nd"_s, u"a\\nb\\nc\\n\\nd"_s},
        {"controls", u"\u0000\u0001\u000b\u000c\u001b\u001f"_s, u"\\u0000\\u0001\\u000B\\u000C\\u001B\\u001F"_s},
        {"kept", u"\u007f\u00e9\u65e5\U0001F600 </script>"_s, u"\u007f\u00e9\u65e5\U0001F600 </script>"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Globals::FormatPrompt(c.text), c.escaped);
    }
}

// Awkward prompts give a body that a strict JSON parser accepts, whose messages are the prompts again
// (line ends read as LF).
TEST_F(RequestBodyTest, AwkwardPromptsSurviveAStrictParser)
{
    const QString prompts[] = {
        u"quotes \"inside\" and 'single'"_s,
        u"back\\slash \\n not a newline \\"_s,
        u"tab\there"_s,
        u"cr\rlf\ncrlf\r\nend"_s,
        u"nul\u0000bell\u0007esc\u001bff\u000cvt\u000bus\u001fend"_s,
        u"emoji \U0001F600\U0001F680 and \u2028 separators \u2029"_s,
        u"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8 \u30bd\u8868\u80fd \u00a5"_s,
        u"</script><!-- {\"json\": [1, 2]} -->"_s,
    };
    QList<QByteArray> bodies;
    for (const QString& p : prompts) {
        Globals::ConversationArray = {userEntry(p), answerEntry(p)};
        bodies.append(chat::requestBody(chat::Peer::Standard, chat::requestModel()));
    }
    const auto parsed = parseWithPython(bodies);
    ASSERT_EQ(parsed.size(), std::size(prompts));
    for (size_t i = 0; i < std::size(prompts); ++i) {
        SCOPED_TRACE(i);
        const QByteArray expected = QString(prompts[i]).replace(u'\r', u'\n').toUtf8();
        ASSERT_EQ(parsed[i].size(), 2 + 3 * 2);
        EXPECT_EQ(parsed[i][0], "gpt-5.6-luna");
        EXPECT_EQ(parsed[i][2], "system");
        EXPECT_EQ(parsed[i][3], "You are a helpful assistant.");
        EXPECT_EQ(parsed[i][4], "user");
        EXPECT_EQ(parsed[i][5], expected);
        EXPECT_EQ(parsed[i][6], "assistant");
        EXPECT_EQ(parsed[i][7], expected);
    }
}

// To the proxy, a script charset's messages travel in its Mac encoding inside UTF-8 JSON: read as Latin-1
// the body is valid JSON, each message gives back its text through Python's codec, and the system prompt
// stays UTF-8. A character the charset can't hold arrives as "?".
TEST_F(RequestBodyTest, ProxyBodyCarriesScriptTextInTheMacEncoding)
{
    struct Case {
        const char* charset;
        const char* codec;
        QString text;
        QString received;
    };
    const Case cases[] = {
        {"Japanese", "shift_jis", u"\u30bd\u8868\u80fd\\ \"\u00a5\" \t\r\u65e5\u672c"_s,
         u"\u30bd\u8868\u80fd\\ \"\\\" \t\n\u65e5\u672c"_s},
        {"Japanese", "shift_jis", u"emoji \U0001F600"_s, u"emoji ?"_s},
        {"Cyrillic", "mac_cyrillic", u"\u041f\u0440\u0438\u0432\u0435\u0442 \u20ac"_s,
         u"\u041f\u0440\u0438\u0432\u0435\u0442 \u20ac"_s},
        {"Central European", "mac_latin2", u"\u0141\u00f3d\u017a \u010d\u0159"_s,
         u"\u0141\u00f3d\u017a \u010d\u0159"_s},
    };
    Globals::InitialPrompt = u"Syst\u00e8me \u65e5\u672c"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        Globals::UserCharset = QString::fromUtf8(c.charset);
        Globals::ConversationArray = {userEntry(c.text)};
        const QByteArray body = chat::requestBody(chat::Peer::Proxy, chat::requestModel());
        const auto parsed = parseWithPython({body}, c.codec, true);
        ASSERT_EQ(parsed.size(), 1);
        ASSERT_EQ(parsed[0].size(), 6);
        EXPECT_EQ(QString::fromUtf8(parsed[0][3]), Globals::InitialPrompt);
        EXPECT_EQ(QString::fromUtf8(parsed[0][5]), c.received);
        // A standard service gets the same request in UTF-8.
        const auto standard = parseWithPython({chat::requestBody(chat::Peer::Standard, chat::requestModel())});
        ASSERT_EQ(standard.size(), 1);
        EXPECT_EQ(QString::fromUtf8(standard[0][5]), QString(c.text).replace(u'\r', u'\n'));
    }
}

// The bytes of a proxy body in Shift JIS, exactly.
TEST_F(RequestBodyTest, GoldenProxyBodyInShiftJis)
{
    Globals::UserCharset = u"Japanese"_s;
    Globals::ConversationArray = {userEntry(u"\u30bd\u3067\u3059\u304b\uff1f"_s), answerEntry(u"\u306f\u3044\u3002"_s)};
    expectMatchesGolden(chat::requestBody(chat::Peer::Proxy, chat::requestModel()), u"body-proxy-japanese.bin"_s);
}

// The model id is escaped like any string, and the temperature is always a JSON number.
TEST_F(RequestBodyTest, ModelAndTemperatureStayValidJson)
{
    struct Case {
        const char* temperature;
        const char* written;
    };
    const Case cases[] = {
        {"0.2", "0.2"}, {"1", "1"},        {"0", "0"},      {"-0.5", "-0.5"}, {"1e-2", "1e-2"},  {".5", "0.5"},
        {"1.", "1"},    {"00.70", "0.70"}, {"+1.5", "1.5"}, {" 0.9", "0.9"},  {"0.3abc", "0.3"}, {"abc", "0.2"},
        {"", "0.2"},    {".", "0.2"},      {"-", "0.2"},    {"1,5", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chat::jsonNumber(QString::fromUtf8(c.temperature)), QString::fromUtf8(c.written)) << c.temperature;

    Globals::UserHTTPSEndpoint = u"https://example.test/v1/chat/completions"_s;
    Globals::UserAIModel = u"my \"model\"\\v2"_s;
    QList<QByteArray> bodies;
    for (const auto& c : cases) {
        Globals::Temperature = QString::fromUtf8(c.temperature);
        bodies.append(chat::requestBody(chat::Peer::Standard, chat::requestModel()));
    }
    const auto parsed = parseWithPython(bodies);
    ASSERT_EQ(parsed.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(parsed[i][0], "my \"model\"\\v2");
        EXPECT_EQ(parsed[i][1].toDouble(), QByteArray(cases[i].written).toDouble()) << cases[i].temperature;
    }
}
