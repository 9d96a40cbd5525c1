/*
 * Checks the chat transport, from building headers down to bytes on the wire. One part covers the
 * header set chatRequestHeaders builds for each mix of settings, and the TLS verdict and address
 * that chatUsesTls and chatAddress return. The round-trip tests share one pattern: install a fake
 * server as the maker's, queue a scripted reply on a path, send a prompt through the main window,
 * and wait until the fake has seen the request and every request object has finished. They then
 * compare headers, body and the globals the reply updates. Python helpers supply byte-exact
 * encodings and strict JSON checks as the reference.
 */
#include "FakeKeychain.h"
#include "FakeServer.h"
#include "Golden.h"
#include "Python.h"
#include "TestCertificates.h"
#include "TransportFixture.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "chat/RequestSockets.h"
#include "platform/widgets/Fields.h"
#include "service/core/TestRequests.h"
#include "service/DebugTools.h"
#include "settings/ApiKey.h"
#include "state/Version.h"
#include "platform/ServicePaths.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;
using localservice::ScriptedReply;

namespace {

// Used both as the path a reply is queued on and as the path the recorded request must have.
const QByteArray PROXY_PATH = ServicePaths::ChatProxy;

// The headers as "Name: value" lines, in the order they are set.
QString printed(const HttpHeaderList& headers)
{
    QString out;
    // Each header ends in a newline, so an empty list prints as an empty string, and a change of
    // order shows up as a plain string mismatch.
    for (const auto& [name, value] : headers)
        out += QString::fromLatin1(name) + u": "_s + QString::fromUtf8(value) + u'\n';
    return out;
}

} // namespace

// Which header set goes out, with which values, by Force standard POST, the proxy setting, the model and the
// charset.
TEST_F(TransportTest, HeaderSets)
{
    // Headers that every case sends right after its model or Authorization line.
    const QString fixed = u"App-Version: "_s + Version::Text + u"\nApp-Client: UB\n"_s;
    // InitialPrompt from SetUp as it goes out: the line break is written as a backslash and n, and
    // each quote gets a backslash.
    const QString prompt = u"Initial-Prompt: You are a helpful assistant.\\nAnswer \\\"briefly\\\".\n"_s;
    // Sent only on the maker's proxy. Current-Prompt comes from the CR that the loop puts in
    // CurrentPrompt, so a CR is escaped to a backslash and n just as an LF is.
    const QString makerOnly = u"Current-Prompt: Line one\\nsays \\\"hi\\\"\nTheme: Light\nSpeech-Enabled: False\n"
                              u"Email: null\nUsage-Level: Low\n"_s;
    struct Case {
        const char* name;
        QString overridePost;
        QString proxy;
        QString model;
        QString charset;
        QString key;
        QString expected;
    };
    const QString lunaHead = u"AI-Model: gpt-5.6-luna\n"_s + fixed;
    // A proxy setting of "abc" keeps the maker's address but drops the maker-only headers. The
    // custom model adds Temperature, which gpt-5 and the default model do not. An empty charset
    // falls back to mac_roman, and an unknown one sends no Text-Encoding at all. Standard POST
    // swaps the model line for an Authorization bearer line, drops API-Key, URL-Encoded, Tokens
    // and Text-Encoding, and sends the Standard-POST value with its case as typed.
    const Case cases[] = {
        {"maker's proxy",
         u"False"_s,
         {},
         u"gpt-5.6-luna"_s,
         u"Western"_s,
         {},
         lunaHead + u"API-Key: \nURL-Encoded: false\nTokens: 1024\n"_s + prompt +
             u"Standard-POST: False\nText-Encoding: mac_roman\n"_s + makerOnly},
        {"short proxy setting: no maker-only headers; custom model: temperature", u"False"_s, u"abc"_s, u"my-model"_s,
         u"Japanese"_s, u"sk-1"_s,
         u"AI-Model: my-model\n"_s + fixed + u"API-Key: sk-1\nURL-Encoded: false\nTokens: 1024\n"_s + prompt +
             u"Standard-POST: False\nText-Encoding: mac_japanese\nTemperature: 0.7\n"_s},
        {"own address, Greek",
         u"False"_s,
         u"http://my.server/chat"_s,
         u"gpt-5"_s,
         u"greek"_s,
         {},
         u"AI-Model: gpt-5\n"_s + fixed + u"API-Key: \nURL-Encoded: false\nTokens: 1024\n"_s + prompt +
             u"Standard-POST: False\nText-Encoding: mac_greek\n"_s},
        {"empty charset",
         u"False"_s,
         u"abc"_s,
         u"gpt-5"_s,
         {},
         {},
         u"AI-Model: gpt-5\n"_s + fixed + u"API-Key: \nURL-Encoded: false\nTokens: 1024\n"_s + prompt +
             u"Standard-POST: False\nText-Encoding: mac_roman\n"_s},
        {"unknown charset: no Text-Encoding",
         u"False"_s,
         u"abc"_s,
         u"gpt-5"_s,
         u"Klingon"_s,
         {},
         u"AI-Model: gpt-5\n"_s + fixed + u"API-Key: \nURL-Encoded: false\nTokens: 1024\n"_s + prompt +
             u"Standard-POST: False\n"_s},
        {"standard POST, lower case, no key",
         u"true"_s,
         {},
         u"gpt-5"_s,
         u"Western"_s,
         {},
         u"Authorization: Bearer \n"_s + fixed + prompt + u"Standard-POST: true\n"_s},
        {"standard POST with a key", u"TRUE"_s, u"https://api.example/v1/chat/completions"_s, u"my-model"_s,
         u"Japanese"_s, u"sk-live"_s,
         u"Authorization: Bearer sk-live\n"_s + fixed + prompt + u"Standard-POST: TRUE\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Globals::OverridePOST = c.overridePost;
        Globals::CurrentProxyServer = c.proxy;
        Globals::CurrentAiModel = c.model;
        Globals::UserCharset = c.charset;
        Globals::APIKey = c.key;
        Globals::CurrentPrompt = u"Line one\rsays \"hi\""_s;
        // Comparing the whole printed string checks the order of the headers as well as their
        // values.
        EXPECT_EQ(printed(chat::chatRequestHeaders()), c.expected);
    }
}

// TLS or not, and which address: the probe's verdict, the endpoint test's stage, the user's own address,
// and the key's protection.
TEST_F(TransportTest, TransportAndAddress)
{
    // The same proxy path on the maker's host, plain and over TLS, and on the loopback host. The
    // hidden proxy field holds either the maker's or the loopback form.
    const QString maker = u"http://proxy.maker.example"_s + QLatin1StringView(ServicePaths::ChatProxy);
    const QString makerTls = u"https://proxy.maker.example"_s + QLatin1StringView(ServicePaths::ChatProxy);
    const QString local = u"http://127.0.0.1:47880"_s + QLatin1StringView(ServicePaths::ChatProxy);
    struct Case {
        const char* name;
        bool httpsEnabled;
        QString proxy;
        QString stage; // empty: no endpoint test
        QString key;
        QString hidden;
        bool tls;
        QString address;
    };
    // HttpsEnabled alone turns the maker's address into https. An address the user typed is used
    // as typed, even with its http scheme while TLS is reported. A test stage of "http" forces
    // plain; "https", compared without case, takes TLS only when HttpsEnabled is set. A key forces
    // TLS to the maker, except when the stage is http, the hidden address is the loopback one, or
    // the user typed an address.
    const Case cases[] = {
        {"plain", false, {}, {}, {}, maker, false, maker},
        {"TLS to the maker", true, {}, {}, {}, maker, true, makerTls},
        {"TLS to an own address, as typed",
         true,
         u"http://my.server/v1"_s,
         {},
         {},
         maker,
         true,
         u"http://my.server/v1"_s},
        {"short setting: the maker's", false, u"abc"_s, {}, {}, maker, false, maker},
        {"test stage http", true, {}, u"http"_s, {}, maker, false, maker},
        {"test stage https without TLS", false, {}, u"https"_s, {}, maker, false, maker},
        {"test stage https", true, {}, u"HTTPS"_s, {}, maker, true, makerTls},
        {"test stage http with a key: plain, the key left out", false, {}, u"http"_s, u"sk-1"_s, maker, false, maker},
        {"a key never crosses in clear", false, {}, {}, u"sk-1"_s, maker, true, makerTls},
        {"a key to this machine", false, {}, {}, u"sk-1"_s, local, false, local},
        {"a key to an address the user typed",
         false,
         u"http://my.server/v1"_s,
         {},
         u"sk-1"_s,
         maker,
         false,
         u"http://my.server/v1"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Globals::HttpsEnabled = c.httpsEnabled;
        Globals::CurrentProxyServer = c.proxy;
        // The endpoint test marks the chat it sends with its stage.
        testrequests::stageStarted(c.stage);
        testrequests::markNextRequest(RequestKind::Post);
        Globals::APIKey = c.key;
        Globals::CurrentHiddenProxyServer = c.hidden;
        EXPECT_EQ(chat::chatUsesTls(), c.tls);
        // The address is built from the verdict it is given, so the scheme follows the TLS choice
        // instead of being worked out again.
        EXPECT_EQ(chat::chatAddress(c.tls), c.address);
    }
    // Ends the endpoint test so that its stage does not mark requests in later tests.
    testrequests::testEnded();
}

// A chat to the maker's proxy carries its headers and the body; the answer, in each charset's Mac encoding,
// lands under the assistant's label and the window is ready again.
TEST_F(TransportTest, ChatThroughTheProxyInEveryCharset)
{
    struct Case {
        QString charset;
        QByteArray header;
        const char* codec;
        QString answer;
    };
    // header is the Text-Encoding value the app sends. codec is the Python codec whose bytes the
    // fake returns; for Japanese and Central European it has a different name from the header.
    const Case cases[] = {
        {u"Western"_s, "mac_roman", "mac_roman", u"Café — “naïve” ∆ π ≠ ∞\nsecond line"_s},
        {u"Japanese"_s, "mac_japanese", "shift_jis", u"こんにちは、世界！\n日本語です"_s},
        {u"Cyrillic"_s, "mac_cyrillic", "mac_cyrillic", u"Привет, мир! Ёлка\nвторая"_s},
        {u"Central European"_s, "mac_centeuro", "mac_latin2", u"Zażółć gęślą jaźń – Čeština\nďalší"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset.toStdString());
        // A fresh fake for each case, with useMakerServer pointing the override at its port, so no
        // queued reply or recorded request carries over.
        FakeServer fake;
        useMakerServer(fake);
        // Clearing the conversation lets the expected history start with this prompt alone.
        Globals::ConversationHistory.clear();
        Globals::ConversationArray.clear();
        Globals::UserCharset = c.charset;
        // Line breaks become <br> the way the proxy sends them, and the bytes come back as hex so
        // they pass through Python's text output unchanged.
        const QString body =
            runPythonText(u"import sys; print(sys.argv[1].replace('\\n', '<br>').encode(sys.argv[2]).hex())"_s,
                          {c.answer, QString::fromLatin1(c.codec)});
        fake.enqueue(PROXY_PATH, {.headers = {{"X-Orvane-Model", "gpt-5.6-luna"}, {"X-Orvane-Input-Tokens", "12"}},
                                  .body = QByteArray::fromHex(body.toLatin1())});

        sendPrompt(u"Hello there"_s);
        ASSERT_TRUE(fake.waitForRequests(1));
        // The reply has been fully handled only once every request object is gone, so the globals
        // are read after this wait.
        ASSERT_TRUE(waitForRequestsToEnd());

        const auto& request = fake.requests()[0];
        EXPECT_EQ(request.header("Text-Encoding"), c.header);
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        QString answer = c.answer;
        // The history uses CR line ends, so each <br> in the body must come back as a CR.
        answer.replace(u'\n', u'\r');
        EXPECT_EQ(Globals::ConversationHistory, u"You:    \rHello there\r\rChatGPT:    \r"_s + answer + u"\r\r"_s);
        MainWin& main = MainWin::instance();
        EXPECT_EQ(Ui::Text(main.ConversationField), Globals::ConversationHistory);
        EXPECT_EQ(main.SendButton->text(), u"Send"_s);
        EXPECT_TRUE(main.SendButton->isEnabled());
        EXPECT_EQ(mainStatus(), QString());
        // RequestType back at None shows that the chat request has finished.
        EXPECT_EQ(Globals::RequestType, RequestKind::None);
        EXPECT_FALSE(Globals::GotServerUsage); // recorded from the headers, so the estimate step added nothing
        // messages collects anything the app told the user; a clean exchange leaves it empty.
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    }
}

// The keyring is read once the window is up; a Send made before it has answered waits for the key and never
// goes out without it.
TEST_F(TransportTest, SendBeforeTheKeyringAnswersCarriesTheKey)
{
    FakeServer fake;
    useMakerServer(fake);
    fake.enqueue(PROXY_PATH, {.body = "Fine, thanks."});
    keychain->entries.insert(u"apiKey"_s, u"sk-kept"_s);
    // An empty load leaves the key unknown, so the Send below has to wait for the keyring read.
    settings::apikey::load({}); // as the first read of the settings does: the keyring is asked later
    // With APIKey cleared, only the keyring read can supply the value that the API-Key header must
    // carry.
    Globals::APIKey.clear();
    ASSERT_FALSE(settings::apikey::isKnown());
    sendPrompt(u"Hi"_s);
    ASSERT_TRUE(fake.waitForRequests(1));
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_EQ(fake.requests()[0].header("API-Key"), "sk-kept");
    // Exactly one keyring call is made, so the waiting Send did not cause a second read.
    EXPECT_EQ(keychain->calls, QStringList{u"read apiKey"_s});
}

// The request on the wire: every proxy header with its value, and the body byte for byte.
TEST_F(TransportTest, ProxyRequestOnTheWire)
{
    FakeServer fake;
    useMakerServer(fake);
    fake.enqueue(PROXY_PATH, {.body = "Fine, thanks."});
    // Two earlier turns put prior conversation into the body, which the golden file then checks
    // byte for byte.
    Globals::UpdateConversationHistory(u"You:"_s, u"Hi!"_s);
    Globals::UpdateConversationHistory(u"ChatGPT:"_s, u"Hello! How can I help?"_s);
    // The line break and quotes in the prompt test the escaping of Current-Prompt.
    sendPrompt(u"How are you?\nTell me \"all\"."_s);
    ASSERT_TRUE(fake.waitForRequests(1));
    ASSERT_TRUE(waitForRequestsToEnd());

    const auto& request = fake.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, PROXY_PATH);
    // Plain HTTP, because SetUp leaves HttpsEnabled unset and the fake serves plain.
    EXPECT_FALSE(request.encrypted);
    const std::pair<const char*, QByteArray> expected[] = {
        {"AI-Model", "gpt-5.6-luna"},
        {"App-Version", Version::Text.toUtf8()},
        {"App-Client", "UB"},
        {"URL-Encoded", "false"},
        {"Tokens", "1024"},
        {"Initial-Prompt", "You are a helpful assistant.\\nAnswer \\\"briefly\\\"."},
        {"Standard-POST", "False"},
        {"Text-Encoding", "mac_roman"},
        {"Current-Prompt", "How are you?\\nTell me \\\"all\\\"."},
        {"Theme", "Light"},
        {"Speech-Enabled", "False"},
        {"Email", "null"},
        {"Usage-Level", "Low"},
        {"Content-Type", "application/json"},
        {"Accept", "*/*"},
        {"Accept-Language", "en"},
    };
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(request.hasHeader(name));
        EXPECT_EQ(request.header(name), value);
    }
    // Only the presence of API-Key is checked, not its value.
    EXPECT_TRUE(request.hasHeader("API-Key"));
    EXPECT_FALSE(request.hasHeader("Temperature"));
    EXPECT_FALSE(request.hasHeader("Authorization"));
    // Content-Length must equal the number of body bytes the fake actually received.
    EXPECT_EQ(request.header("Content-Length"), QByteArray::number(request.body.size()));
    expectMatchesGolden(request.body, u"chat-proxy-request.json"_s);
    EXPECT_EQ(Globals::CurrentAiModel, u"gpt-5.6-luna"_s);
    EXPECT_TRUE(Globals::ConversationHistory.endsWith(u"ChatGPT:    \rFine, thanks.\r\r"_s));
}

// Force standard POST to the user's own https address: verified TLS, the key as a bearer token, a strict
// UTF-8 JSON body whatever the charset; the answer decoded from a standard document.
TEST_F(TransportTest, StandardChatOverTls)
{
    // Trusts the test CA for the test's lifetime, so the TLS fake's certificate passes
    // verification.
    ScopedTrustedTestCa trust;
    FakeServer fake(FakeServer::Mode::Tls);
    const QString address = fake.url(u"/v1/chat/completions"_s);
    ASSERT_TRUE(address.startsWith(u"https://"_s));
    fake.enqueue("/v1/chat/completions",
                 {.headers = {{"Content-Type", "application/json"}},
                  .body = R"({"id":"c1","choices":[{"index":0,"message":{"role":"assistant","content":)"
                          R"("\u003cthink\u003eok\u003c/think\u003e\n\n\u65e5\u672c \"yes\" \ud83d\ude00"}}]})"});
    Globals::OverridePOST = u"True"_s;
    Globals::CurrentProxyServer = address;
    Globals::UserAIModel = u"local-model"_s;
    Globals::APIKey = u"sk-test-123"_s;
    // A Japanese charset is set to show that the standard body stays UTF-8 anyway.
    Globals::UserCharset = u"Japanese"_s;
    sendPrompt(u"日本語で \"答えて\"\n\tplease"_s);
    ASSERT_TRUE(fake.waitForRequests(1));
    ASSERT_TRUE(waitForRequestsToEnd());

    const auto& request = fake.requests()[0];
    EXPECT_TRUE(request.encrypted);
    EXPECT_EQ(request.header("Authorization"), "Bearer sk-test-123");
    EXPECT_EQ(request.header("Standard-POST"), "True");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_FALSE(request.hasHeader("API-Key"));
    EXPECT_FALSE(request.hasHeader("Text-Encoding"));
    // Python decodes the body strictly as UTF-8, requires exactly the model, messages and
    // temperature keys with valid roles, and prints the model with the last message as
    // ASCII-escaped JSON so the comparison is exact.
    const QString checked = runPythonText(uR"(
import json, sys
doc = json.loads(bytes.fromhex(sys.argv[1]).decode('utf-8', 'strict'))
assert set(doc) == {'model', 'messages', 'temperature'}, doc.keys()
assert isinstance(doc['model'], str) and isinstance(doc['temperature'], (int, float))
for m in doc['messages']:
    assert m['role'] in ('system', 'user', 'assistant') and isinstance(m['content'], str), m
print(json.dumps([doc['model'], doc['messages'][-1]['role'], doc['messages'][-1]['content']]))
)"_s,
                                          {QString::fromLatin1(request.body.toHex())});
    EXPECT_EQ(checked, uR"(["local-model", "user", "\u65e5\u672c\u8a9e\u3067 \"\u7b54\u3048\u3066\"\n\tplease"])"_s);
    EXPECT_TRUE(Globals::ConversationHistory.endsWith(u"ChatGPT:    \r日本 \"yes\" \U0001F600\r\r"_s))
        << Globals::ConversationHistory.toStdString();
    // Shift JIS has no emoji: the conversation file can't keep it, and the user is told so.
    const QStringList told = takeMessages();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(u"\U0001F600"_s)) << told[0].toStdString();
}

// A second request started while a chat is out does not take the chat's answer, nor the chat its reply.
TEST_F(TransportTest, TwoRequestsInFlightKeepTheirReplies)
{
    FakeServer fake;
    useMakerServer(fake);
    // hold keeps the chat's reply back until releaseHeld, so the notice request finishes while the
    // chat is still open.
    fake.enqueue(PROXY_PATH, {.body = "The chat's answer", .hold = true});
    fake.enqueue(ServicePaths::NoticeFile, {.body = QUIET_NOTICE});

    sendPrompt(u"Question"_s);
    ASSERT_TRUE(fake.waitForRequests(1));
    // The second socket is parented to the application object and starts as a GET while the chat
    // socket is still waiting.
    Globals::RequestType = RequestKind::Get;
    (new MyHTTPSocket(QCoreApplication::instance()))->GetURL(ServiceEndpoints::noticeFile());
    ASSERT_TRUE(fake.waitForRequests(2));
    ASSERT_TRUE(waitUntil([] { return !Globals::UpdateInfo.isEmpty(); }));
    // The notice lands in UpdateInfo with LF turned into CR, so the second socket got its own
    // reply.
    EXPECT_EQ(Globals::UpdateInfo, QString::fromLatin1(QUIET_NOTICE).replace(u'\n', u'\r'));
    // The chat shows no answer yet, so the notice reply did not reach the chat.
    EXPECT_FALSE(Globals::ConversationHistory.contains(u"ChatGPT:"_s));

    fake.releaseHeld();
    ASSERT_TRUE(waitForRequestsToEnd());
    // After the release, the held reply reaches the chat alone.
    EXPECT_TRUE(Globals::ConversationHistory.endsWith(u"ChatGPT:    \rThe chat's answer\r\r"_s));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}
