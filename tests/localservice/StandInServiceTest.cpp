#include "FakeServer.h"
#include "HostileServer.h"
#include "OrvaneTest.h"
#include "Python.h"
#include "TestCertificates.h"

#include "localservice/Json.h"
#include "localservice/RequestPolicy.h"
#include "localservice/StandInService.h"
#include "platform/HttpRequestSocket.h"
#include "platform/TextEncoding.h"
#include "state/Version.h"
#include "platform/ServicePaths.h"

#include <QBuffer>
#include <QDate>
#include <QHostAddress>
#include <QTcpSocket>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using localservice::HttpServer;
using localservice::ServiceSettings;
using localservice::StandInService;
using TextEncoding::Encoding;

namespace {

struct Reply {
    int status{0};
    HttpHeaderList headers;
    QByteArray body;
    int error{0};
};

// The local service on an ephemeral port, with a log the test can read.
struct StandIn {
    explicit StandIn(ServiceSettings s, HttpServer::Transport transport = HttpServer::Transport::Plain)
        : service(s, [this](const QString& line) { log.append(line); }), server(service.handler())
    {
        if (transport != HttpServer::Transport::Plain) {
            const auto& ca = TestCertificateAuthority::shared();
            server.setTls(ca.server().certificate, ca.server().key, transport);
        }
        EXPECT_TRUE(server.listenOnLoopback());
    }

    // Posts as the program does (with its App-Client header) and waits for the reply.
    Reply post(const QByteArray& body, const QList<std::pair<QString, QByteArray>>& headers,
               const QString& path = QLatin1StringView(ServicePaths::ChatProxy))
    {
        HttpRequestSocket socket;
        socket.setMaxBodyBytes(HttpServer::MaxBodyBytes);
        socket.setRequestHeader(u"App-Client"_s, QByteArray("UB"));
        for (const auto& [name, value] : headers)
            socket.setRequestHeader(name, value);
        socket.setPostContent(body, u"application/json"_s);
        Reply reply;
        bool done = false;
        QObject::connect(&socket, &HttpRequestSocket::pageReceived,
                         [&](const QString&, int status, const HttpHeaderList& h, const QByteArray& b) {
                             reply = {status, h, b, 0};
                             done = true;
                         });
        QObject::connect(&socket, &HttpRequestSocket::error, [&](int code) {
            reply.error = code;
            done = true;
        });
        socket.post(server.baseUrl() + path);
        waitUntil([&] { return done; });
        return reply;
    }

    TimedGetResult get(const QString& path, bool secure = false)
    {
        HttpRequestSocket socket;
        socket.setSecure(secure);
        std::optional<TimedGetResult> result;
        QObject context;
        socket.getWithTimeout(server.baseUrl() + path, std::chrono::milliseconds(WaitDeadlineMs), &context,
                              [&](const TimedGetResult& r) { result = r; });
        waitUntil([&] { return result.has_value(); });
        return result.value_or(TimedGetResult{});
    }

    QStringList log;
    StandInService service;
    HttpServer server;
};

ServiceSettings settingsIn(const QTemporaryDir& dir)
{
    ServiceSettings s;
    s.path = dir.filePath(u"orvane-localservice.conf"_s);
    return s;
}

// The chat body as the program writes it: one line, message texts escaped and, for a script charset, in
// its Mac encoding, the rest UTF-8.
QByteArray programBody(const QString& system, const QList<std::pair<QString, QString>>& messages,
                       Encoding messageEncoding)
{
    auto escape = [](const QString& text) {
        QString t = text;
        t.replace(u"\\"_s, u"\\\\"_s).replace(u"\""_s, u"\\\""_s).replace(u"\n"_s, u"\\n"_s);
        return t;
    };
    QByteArray body = "{\"model\":\"gpt-5.6-luna\",\"messages\":[{\"role\":\"system\",\"content\":\"" +
                      escape(system).toUtf8() + "\"}";
    for (const auto& [role, text] : messages) {
        const QByteArray bytes = messageEncoding == Encoding::Utf8
                                     ? escape(text).toUtf8()
                                     : TextEncoding::encode(escape(text), messageEncoding);
        body += ",{\"role\":\"" + role.toUtf8() + "\",\"content\":\"" + bytes + "\"}";
    }
    return body + "],\"temperature\":0.2}";
}

class StandInServiceTest : public OrvaneTest {
protected:
    QTemporaryDir dir;
};

} // namespace

// The probe answers "true" over TLS (the port tells TLS from plain by the first byte) and over plain HTTP;
// the date is today's and the notice file names the program's own version.
TEST_F(StandInServiceTest, ServesProbeDateAndNotice)
{
    ScopedTrustedTestCa trust;
    StandIn standIn(settingsIn(dir), HttpServer::Transport::PlainAndTls);

    const TimedGetResult secure = standIn.get(QLatin1StringView(ServicePaths::HttpsProbe), true);
    EXPECT_TRUE(secure.isComplete());
    EXPECT_EQ(secure.status, 200);
    EXPECT_EQ(secure.body, "true");
    EXPECT_EQ(standIn.get(QLatin1StringView(ServicePaths::HttpsProbe)).body, "true");
    EXPECT_EQ(standIn.get(QLatin1StringView(ServicePaths::ServerDate)).body,
              QDate::currentDate().toString(u"yyyy-MM-dd"_s).toLatin1());
    const QByteArray notice = standIn.get(QLatin1StringView(ServicePaths::NoticeFile)).body;
    EXPECT_TRUE(notice.startsWith("currentX: " + Version::Text.toUtf8() + "\n"));
    EXPECT_TRUE(notice.contains("\nxUrl: \n"));
    EXPECT_TRUE(notice.contains("\nlockApplication: false\n"));
    EXPECT_EQ(standIn.get(u"/no/such/path"_s).status, 404);
    EXPECT_TRUE(standIn.log.contains(u"GET "_s + QLatin1StringView(ServicePaths::HttpsProbe) + u" (TLS)"_s));
}

// A usage alert is answered and kept with its figures; the log names the figures, never the e-mail.
TEST_F(StandInServiceTest, RecordsUsageAlerts)
{
    StandIn standIn(settingsIn(dir));
    const Reply reply = standIn.post("{}",
                                     {{u"App-Version"_s, Version::Text.toUtf8()},
                                      {u"Email"_s, "me@example.org"},
                                      {u"X-Orvane-Usage-Level"_s, "Moderate"},
                                      {u"X-Orvane-Input-Tokens"_s, "60000"},
                                      {u"X-Orvane-Output-Tokens"_s, "0"},
                                      {u"X-Orvane-Image-Count"_s, "1"},
                                      {u"X-Orvane-Cost-MicroUSD"_s, "310000"}},
                                     QLatin1StringView(ServicePaths::UsageAlert));
    EXPECT_EQ(reply.status, 200);
    ASSERT_EQ(standIn.service.usageAlerts().size(), 1);
    const StandInService::UsageAlert& alert = standIn.service.usageAlerts().first();
    EXPECT_EQ(alert.level, "Moderate");
    EXPECT_EQ(alert.tokens, "60000");
    EXPECT_EQ(alert.images, "1");
    EXPECT_EQ(alert.costMicroUSD, "310000");
    EXPECT_FALSE(alert.encrypted);
    EXPECT_TRUE(standIn.log.contains(u"  usage alert: Moderate, 60000 tokens, 1 images, 310000 micro-dollars"_s))
        << standIn.log.join(u'|').toStdString();
    EXPECT_FALSE(standIn.log.join(u'|').contains(u"example.org"_s));
}

// Without an upstream service every chat gets one short sentence that says so and names the settings file.
TEST_F(StandInServiceTest, WithoutUpstreamAnswersWithAFixedSentence)
{
    StandIn standIn(settingsIn(dir));
    const Reply reply = standIn.post(programBody(u"Be brief."_s, {{u"user"_s, u"Hi"_s}}, Encoding::Utf8),
                                     {{u"Text-Encoding"_s, "mac_roman"}, {u"API-Key"_s, ""}});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, TextEncoding::encode(standIn.service.noUpstreamText(), Encoding::MacRoman));
    EXPECT_TRUE(reply.body.startsWith("No chat service is connected"));
    EXPECT_TRUE(reply.body.contains(dir.filePath(u"orvane-localservice.conf"_s).toLatin1()));
    EXPECT_FALSE(reply.headers.contains("X-Orvane-Model"));
}

// A chat is forwarded as a standard request that Python's strict reader accepts, with the texts decoded
// from the charset; the answer comes back with "<br>" line breaks in the encoding "Text-Encoding" names
// (checked with Python's codecs), with the usage headers.
TEST_F(StandInServiceTest, ForwardsChatsAndAnswersInTheMacEncoding)
{
    struct Case {
        const char* textEncoding;
        const char* pythonCodec;
        Encoding messageEncoding;
        QString prompt;
        QString answer;
    };
    const Case cases[] = {
        {"mac_roman", "mac_roman", Encoding::Utf8, u"Caf\u00e9 \"quoted\" \\ path"_s,
         u"Cr\u00e8me br\u00fbl\u00e9e\n\u2014 ok"_s},
        {"mac_japanese", "shift_jis", Encoding::ShiftJis, u"\u30bd\u8868\u80fd\u306f\uff1f"_s,
         u"\u65e5\u672c\u8a9e\u3067\u3059\u3002\n\u30bd\u30d5\u30c8"_s},
        {"mac_cyrillic", "mac_cyrillic", Encoding::MacCyrillic, u"\u041f\u0440\u0438\u0432\u0435\u0442"_s,
         u"\u0417\u0434\u0440\u0430\u0432\u0441\u0442\u0432\u0443\u0439\r\n\u043c\u0438\u0440"_s},
        {"mac_centeuro", "mac_latin2", Encoding::MacCentralEurope, u"\u010cau \u017eivjo"_s,
         u"Dobr\u00fd den\n\u0161\u010d\u0165"_s},
    };
    ScopedTrustedTestCa trust;
    FakeServer upstream(FakeServer::Mode::Tls);
    ServiceSettings settings = settingsIn(dir);
    settings.upstreamUrl = upstream.url(u"/v1/chat/completions"_s);
    settings.upstreamKey = "sk-file-key-5d1f";
    StandIn standIn(settings);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.textEncoding);
        upstream.clearRequests();
        const QByteArray answerJson = "{\"id\":\"x\",\"model\":\"served-model\",\"choices\":[{\"index\":0,\"message\":"
                                      "{\"role\":\"assistant\",\"content\":" +
                                      localservice::json::quote(c.answer) +
                                      "}}],\"usage\":{\"prompt_tokens\":120,\"completion_tokens\":80}}";
        upstream.enqueue("/v1/chat/completions",
                         {.headers = {{"Content-Type", "application/json"}}, .body = answerJson});
        const Reply reply = standIn.post(
            programBody(u"You are \"helpful\".\n"_s,
                        {{u"user"_s, c.prompt}, {u"assistant"_s, c.answer}, {u"user"_s, c.prompt}}, c.messageEncoding),
            {{u"AI-Model"_s, "my-model"},
             {u"API-Key"_s, ""},
             {u"Tokens"_s, "1200"},
             {u"Text-Encoding"_s, c.textEncoding},
             {u"Temperature"_s, "0.7"}});
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();

        QString expectedText = c.answer;
        expectedText.replace(u"\r\n"_s, u"<br>"_s).replace(u"\n"_s, u"<br>"_s);
        QFile replyFile(dir.filePath(u"reply.bin"_s));
        ASSERT_TRUE(replyFile.open(QIODevice::WriteOnly));
        replyFile.write(reply.body);
        replyFile.close();
        EXPECT_EQ(runPythonText(
                      u"import sys\nprint(open(sys.argv[1],'rb').read().decode(sys.argv[2]).encode('utf-8').hex())"_s,
                      {replyFile.fileName(), QString::fromLatin1(c.pythonCodec)}),
                  QString::fromLatin1(expectedText.toUtf8().toHex()));
        EXPECT_EQ(reply.headers.value("X-Orvane-Model"), "served-model");
        EXPECT_EQ(reply.headers.value("X-Orvane-Input-Tokens"), "120");
        EXPECT_EQ(reply.headers.value("X-Orvane-Output-Tokens"), "80");
        EXPECT_EQ(reply.headers.value("X-Orvane-Shared-Key"), "1");

        ASSERT_EQ(upstream.requests().size(), 1);
        const auto& sent = upstream.requests()[0];
        EXPECT_TRUE(sent.encrypted);
        EXPECT_EQ(sent.header("Authorization"), "Bearer sk-file-key-5d1f");
        EXPECT_EQ(sent.header("Content-Type"), "application/json");
        QFile bodyFile(dir.filePath(u"body.json"_s));
        ASSERT_TRUE(bodyFile.open(QIODevice::WriteOnly));
        bodyFile.write(sent.body);
        bodyFile.close();
        const QString hex = QString::fromLatin1(
            (u"You are \"helpful\".\n"_s + u'|' + c.prompt + u'|' + c.answer + u'|' + c.prompt).toUtf8().toHex());
        EXPECT_EQ(
            runPythonText(u"import json,sys\n"
                          u"d=json.loads(open(sys.argv[1],'rb').read().decode('utf-8'))\n"
                          u"assert sorted(d)==['max_tokens','messages','model','temperature'], d\n"
                          u"assert d['model']=='my-model' and d['temperature']==0.7 and d['max_tokens']==1200, d\n"
                          u"assert [m['role'] for m in d['messages']]==['system','user','assistant','user'], d\n"
                          u"print('|'.join(m['content'] for m in d['messages']).encode('utf-8').hex())"_s,
                          {bodyFile.fileName()}),
            hex);
    }
    for (const QString& line : standIn.log)
        EXPECT_FALSE(line.contains(u"sk-file-key"_s)) << line.toStdString();
}

// The request's own key goes upstream instead of the file's, and marks the usage as not shared; the
// model can be replaced from the settings and the temperature is left out when the program sent none.
TEST_F(StandInServiceTest, TheRequestsOwnKeyWins)
{
    FakeServer upstream;
    ServiceSettings settings = settingsIn(dir);
    settings.upstreamUrl = upstream.url(u"/v1/chat/completions"_s);
    settings.upstreamKey = "sk-file-key";
    settings.upstreamModel = u"local-model"_s;
    settings.upstreamTokenField = u"max_completion_tokens"_s;
    StandIn standIn(settings);
    upstream.enqueue("/v1/chat/completions", {.body = R"({"choices":[{"message":{"role":"assistant","content":"ok"}}],)"
                                                      R"("usage":{"prompt_tokens":3,"completion_tokens":1}})"});
    const Reply reply =
        standIn.post(programBody(QString(), {{u"user"_s, u"hi"_s}}, Encoding::Utf8),
                     {{u"AI-Model"_s, "gpt-5.6-luna"}, {u"API-Key"_s, "sk-users-own"}, {u"Tokens"_s, "50"}});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "ok");
    EXPECT_EQ(reply.headers.value("X-Orvane-Model"), "local-model");
    EXPECT_EQ(reply.headers.value("X-Orvane-Shared-Key"), "0");
    ASSERT_TRUE(upstream.waitForRequests(1));
    EXPECT_EQ(upstream.requests()[0].header("Authorization"), "Bearer sk-users-own");
    EXPECT_EQ(upstream.requests()[0].body,
              R"({"model":"local-model","messages":[{"role":"system","content":""},{"role":"user","content":"hi"}],)"
              R"("max_completion_tokens":50})");
    for (const QString& line : standIn.log)
        EXPECT_FALSE(line.contains(u"sk-"_s)) << line.toStdString();
}

// Failures of the upstream service reach the program as statuses it has messages for, with a readable body.
TEST_F(StandInServiceTest, UpstreamFailuresBecomeStatuses)
{
    FakeServer upstream;
    FakeServer gone;
    const QString goneUrl = gone.url(u"/v1/chat/completions"_s);
    gone.stop();
    HostileServer drip({.act = HostileServer::Act::Drip, .intervalMs = 20});

    struct Case {
        const char* name;
        QString url;
        localservice::ScriptedReply reply;
        int status;
        QByteArray body;
        bool waitsForTime{false}; // ends by a time-out: the short ones apply
    };
    const Case cases[] = {
        {"error document",
         upstream.url(u"/v1/chat/completions"_s),
         {.status = 401, .body = R"({"error":{"message":"Incorrect API key provided.","type":"auth"}})"},
         401,
         "Incorrect API key provided."},
        {"overloaded", upstream.url(u"/v1/chat/completions"_s), {.status = 429, .body = "slow down"}, 429, "slow down"},
        {"answer without text",
         upstream.url(u"/v1/chat/completions"_s),
         {.body = R"({"choices":[{"message":{"content":null}}]})"},
         502,
         ""},
        {"unreachable", goneUrl, {}, 502, ""},
        {"silent", upstream.url(u"/v1/chat/completions"_s), {.hold = true}, 504, "", true},
        {"dripping",
         drip.url(u"/v1/chat/completions"_s),
         {},
         504,
         "The chat service at 127.0.0.1 did not answer in time.",
         true},
        {"cut short",
         upstream.url(u"/v1/chat/completions"_s),
         {.body = QByteArray(100, 'x'), .sendOnly = 10, .thenClose = true},
         502,
         "The answer of the chat service at 127.0.0.1 broke off (error 102)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceSettings settings = settingsIn(dir);
        settings.upstreamUrl = c.url;
        StandIn standIn(settings);
        // Only the silent and the dripping upstream meet the time-outs; every other answer may take as long as
        // the machine needs.
        if (c.waitsForTime) {
            standIn.service.setUpstreamTimeout(200ms);
            standIn.service.setUpstreamDeadline(400ms);
        }
        if (c.url.startsWith(upstream.url(u"/"_s)))
            upstream.enqueue("/v1/chat/completions", c.reply);
        const Reply reply = standIn.post(programBody(QString(), {{u"user"_s, u"hi"_s}}, Encoding::Utf8),
                                         {{u"Text-Encoding"_s, "mac_roman"}});
        EXPECT_EQ(reply.status, c.status);
        if (!c.body.isEmpty())
            EXPECT_EQ(reply.body, c.body);
        else
            EXPECT_FALSE(reply.body.isEmpty());
    }
    upstream.releaseHeld();
}

// An upstream answer is read by a reader that stops at its bounds: a header block past HttpServer's bound (one
// endless line, or endless interim replies) is refused as too large, as an oversized body is, while one just
// within the bounds is taken.
TEST_F(StandInServiceTest, UpstreamHeaderBlocksAreBounded)
{
    const QByteArray answer = R"({"choices":[{"message":{"content":"ok"}}]})";
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    const QByteArray whole = "Content-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n" + answer;
    QByteArray interim;
    for (int i = 0; i < StandInService::MaxInterimReplies; ++i)
        interim += "HTTP/1.1 100 Continue\r\n\r\n";
    QByteArray endlessInterim;
    for (int i = 0; i < 100000; ++i)
        endlessInterim += "HTTP/1.1 100 Continue\r\n\r\n";
    const auto filler = [](qsizetype bytes) { return "X-Filler: " + QByteArray(bytes - 12, 'h') + "\r\n"; };
    // The status line, the headers and the blank line of `head` + `whole`, without the filler.
    const qsizetype plain = head.size() + whole.size() - answer.size();

    const QByteArray tooLarge = "The answer of the chat service at 127.0.0.1 was too large.";
    struct Case {
        const char* name;
        QByteArray reply;
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {"one 8 MB header line", head + filler(8 * 1024 * 1024) + whole, 502, tooLarge},
        {"100,000 interim replies", endlessInterim + head + whole, 502, tooLarge},
        {"a header block one byte past the bound", head + filler(HttpServer::MaxHeaderBytes - plain + 1) + whole, 502,
         tooLarge},
        {"a header block at the bound", head + filler(HttpServer::MaxHeaderBytes - plain) + whole, 200, "ok"},
        {"interim replies up to the bound", interim + head + whole, 200, "ok"},
        {"a chunked answer",
         head + "Transfer-Encoding: chunked\r\n\r\n" + QByteArray::number(answer.size(), 16) + "\r\n" + answer +
             "\r\n0\r\n\r\n",
         200, "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostileServer upstream({.act = HostileServer::Act::Raw, .body = c.reply});
        ServiceSettings settings = settingsIn(dir);
        settings.upstreamUrl = upstream.url(u"/v1/chat/completions"_s);
        StandIn standIn(settings);
        const Reply reply = standIn.post(programBody(QString(), {{u"user"_s, u"hi"_s}}, Encoding::Utf8),
                                         {{u"Text-Encoding"_s, "mac_roman"}});
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        ASSERT_EQ(upstream.requests().size(), 1);
    }
}

// An upstream answer that breaks the rules of HTTP came from a service that was reached: the program hears that
// its answer could not be read (a header block that stops short broke off), for the chat and the images service.
TEST_F(StandInServiceTest, MalformedUpstreamAnswersAreSaidSo)
{
    const QByteArray answer = R"({"choices":[{"message":{"content":"ok"}}]})";
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    const QByteArray chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    const QByteArray chatUnread = "The chat service at 127.0.0.1 sent an answer that could not be read.";
    struct Case {
        const char* name;
        QByteArray reply;
        QByteArray body;
        bool images{false};
    };
    const Case cases[] = {
        {"two Content-Length headers that differ", head + "Content-Length: 44\r\nContent-Length: 45\r\n\r\n" + answer,
         chatUnread},
        {"one Content-Length header with two values", head + "Content-Length: 44, 45\r\n\r\n" + answer, chatUnread},
        {"a Content-Length that is no number", head + "Content-Length: 4x\r\n\r\n" + answer, chatUnread},
        {"no status line", "SSH-2.0-server\r\n\r\n", chatUnread},
        {"a header line without a colon", head + "Broken header\r\n\r\n" + answer, chatUnread},
        {"a folded header line", head + "X-A: 1\r\n continued\r\n\r\n" + answer, chatUnread},
        {"a chunk size that is no number", chunked + "zz\r\n" + answer + "\r\n0\r\n\r\n", chatUnread},
        {"a chunk longer than its size", chunked + "4\r\n" + answer + "\r\n0\r\n\r\n", chatUnread},
        {"a chunk-size line past its bound", chunked + QByteArray(5000, '0'), chatUnread},
        {"a header block cut short", head + "Content-Le",
         "The answer of the chat service at 127.0.0.1 broke off (error 102)."},
        {"a body cut short", head + "Content-Length: 100\r\n\r\n" + answer,
         "The answer of the chat service at 127.0.0.1 broke off (error 102)."},
        {"the images service's answer with two lengths",
         head + "Content-Length: 44\r\nContent-Length: 45\r\n\r\n" + answer,
         "The images service at 127.0.0.1 sent an answer that could not be read.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostileServer upstream({.act = HostileServer::Act::Raw, .body = c.reply});
        ServiceSettings settings = settingsIn(dir);
        settings.upstreamUrl = upstream.url(u"/v1/chat/completions"_s);
        settings.imageUpstreamUrl = upstream.url(u"/v1/images"_s);
        StandIn standIn(settings);
        const Reply reply = c.images ? standIn.post(R"({"prompt": "a fox", "n": 1, "size": "32x32"})",
                                                    {{u"API-Key"_s, ""}}, QLatin1StringView(ServicePaths::ImageProxy))
                                     : standIn.post(programBody(QString(), {{u"user"_s, u"hi"_s}}, Encoding::Utf8),
                                                    {{u"Text-Encoding"_s, "mac_roman"}});
        EXPECT_EQ(reply.status, 502);
        EXPECT_EQ(reply.body, c.body);
    }
}

// An https upstream is verified TLS: one whose certificate no trusted authority signed never gets the key
// nor the chat, and the program hears that the service could not be reached.
TEST_F(StandInServiceTest, AnUntrustedUpstreamCertificateIsRefused)
{
    FakeServer upstream(FakeServer::Mode::Tls);
    upstream.setFallback({.body = R"({"choices":[{"message":{"content":"ok"}}]})"});
    ServiceSettings settings = settingsIn(dir);
    settings.upstreamUrl = upstream.url(u"/v1/chat/completions"_s);
    settings.upstreamKey = "sk-file-key";
    StandIn standIn(settings);
    const Reply reply = standIn.post(programBody(QString(), {{u"user"_s, u"hi"_s}}, Encoding::Utf8),
                                     {{u"Text-Encoding"_s, "mac_roman"}});
    EXPECT_EQ(reply.status, 502);
    EXPECT_TRUE(reply.body.startsWith("The chat service at 127.0.0.1 could not be reached")) << reply.body.data();
    EXPECT_TRUE(upstream.requests().isEmpty());
}

// A body the proxy can't read is a 400 with the reason.
TEST_F(StandInServiceTest, UnreadableChatRequestIsRefused)
{
    StandIn standIn(settingsIn(dir));
    const Reply reply = standIn.post("{\"messages\":[{\"role\":\"user\"}]}", {});
    EXPECT_EQ(reply.status, 400);
    EXPECT_TRUE(reply.body.startsWith("The chat request could not be read"));
}

// A notice file named in the settings is served as it stands, read afresh for each request; one that can't
// be read is a server error, never the built-in notice.
TEST_F(StandInServiceTest, ServesTheNoticeFileOfItsSettings)
{
    ServiceSettings settings = settingsIn(dir);
    settings.noticeFile = dir.filePath(u"notice.txt"_s);
    StandIn standIn(settings);

    const TimedGetResult missing = standIn.get(QLatin1StringView(ServicePaths::NoticeFile));
    EXPECT_EQ(missing.status, 500);
    EXPECT_FALSE(missing.body.contains("currentX"));

    QFile file(settings.noticeFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("currentX: 2.9.0\r\nlockApplication: true\r\n");
    file.close();
    const TimedGetResult served = standIn.get(QLatin1StringView(ServicePaths::NoticeFile));
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, "currentX: 2.9.0\r\nlockApplication: true\r\n");
}

namespace {

// Sends the bytes as they stand over a fresh connection and returns what came back before the close.
QByteArray exchange(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QByteArray reply;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { reply += socket.readAll(); });
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000))
        return {};
    socket.write(request);
    waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 10000);
    return reply + socket.readAll();
}

int statusOf(const QByteArray& reply) { return reply.mid(9, 3).toInt(); }

} // namespace

// Only Orvane's own requests get through: a page in a browser (another Host after a rebinding, an Origin,
// Sec-Fetch-Site, a "simple" text/plain body, no App-Client) is refused before anything goes upstream.
TEST_F(StandInServiceTest, RefusesRequestsThatDoNotComeFromOrvane)
{
    FakeServer upstream;
    ServiceSettings settings = settingsIn(dir);
    settings.upstreamUrl = upstream.url(u"/v1/chat/completions"_s);
    settings.upstreamKey = "sk-file-key";
    StandIn standIn(settings);
    upstream.setFallback({.body = R"({"choices":[{"message":{"content":"ok"}}]})"});
    const QByteArray port = QByteArray::number(standIn.server.serverPort());
    const QByteArray body = programBody(QString(), {{u"user"_s, u"hi"_s}}, Encoding::Utf8);

    struct Case {
        const char* name;
        QByteArray head; // the request line and headers but Content-Length
        int status;
    };
    const QByteArray chat = "POST " + QByteArray(ServicePaths::ChatProxy) + " HTTP/1.1\r\n";
    const QByteArray own = "App-Client: UB\r\nContent-Type: application/json; charset=utf-8\r\n";
    const Case cases[] = {
        {"foreign host", chat + "Host: evil.example:" + port + "\r\n" + own, 403},
        {"other port", chat + "Host: 127.0.0.1:1\r\n" + own, 403},
        {"no host", chat + own, 403},
        {"origin", chat + "Host: 127.0.0.1:" + port + "\r\nOrigin: http://evil.example\r\n" + own, 403},
        {"fetch site", chat + "Host: 127.0.0.1:" + port + "\r\nSec-Fetch-Site: cross-site\r\n" + own, 403},
        {"text body", chat + "Host: 127.0.0.1:" + port + "\r\nApp-Client: UB\r\nContent-Type: text/plain\r\n", 403},
        {"no app client", chat + "Host: 127.0.0.1:" + port + "\r\nContent-Type: application/json\r\n", 403},
        {"page asks for the date", "GET /date/ HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nOrigin: null\r\n", 403},
        {"unknown path from a page", "GET /x HTTP/1.1\r\nHost: evil.example\r\n", 403},
        {"orvane's date", "GET /date/ HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n", 200},
        {"orvane's chat", chat + "Host: 127.0.0.1:" + port + "\r\n" + own, 200},
        {"orvane's chat by name", chat + "Host: LOCALHOST:" + port + "\r\n" + own, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        upstream.clearRequests();
        const bool post = c.head.startsWith("POST");
        const QByteArray reply = exchange(
            standIn.server.serverPort(),
            c.head + (post ? "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body : "\r\n"));
        EXPECT_EQ(statusOf(reply), c.status) << reply.toStdString();
        EXPECT_EQ(upstream.requests().size(), c.status == 200 && post ? 1 : 0);
    }
}

// What a client sends is escaped once on its way to the printed log: an escape sequence shows as text, a
// backslash as one pair.
TEST_F(StandInServiceTest, LogLinesAreEscapedOnce)
{
    StandIn standIn(settingsIn(dir));
    const QByteArray port = QByteArray::number(standIn.server.serverPort());
    exchange(standIn.server.serverPort(), "GET /\x1b[2J\\x HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n");
    ASSERT_EQ(standIn.log.size(), 1);
    EXPECT_EQ(localservice::printedLogLine(standIn.log[0]), u"orvane-localservice: GET /\\x1b[2J\\\\x"_s);
}

// The remote token file is the token of the settings, as it stands; without one it is not found.
TEST_F(StandInServiceTest, ServesTheRemoteTokenOfItsSettings)
{
    ServiceSettings settings = settingsIn(dir);
    {
        StandIn standIn(settings);
        EXPECT_EQ(standIn.get(QLatin1StringView(ServicePaths::RemoteTokenFile)).status, 404);
    }
    settings.remoteToken = "Token of the month\n";
    StandIn standIn(settings);
    const TimedGetResult served = standIn.get(QLatin1StringView(ServicePaths::RemoteTokenFile));
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, "Token of the month\n");
}

// Without an images service the image proxy draws a PNG from the prompt, at the size asked for within
// bounds; the same prompt gives the same picture. The test path always draws. A body without a prompt is
// refused.
TEST_F(StandInServiceTest, DrawsImagesWithoutAnImagesService)
{
    StandIn standIn(settingsIn(dir));
    const auto image = [&](const QByteArray& body) {
        const Reply reply = standIn.post(body, {{u"App-Client"_s, "UB"}}, QLatin1StringView(ServicePaths::ImageProxy));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.headers.value("Content-Type"), "image/png");
        return reply.body;
    };
    const QByteArray fox = image(R"({"prompt": "a red fox", "n": 1, "size": "128x128"})");
    EXPECT_EQ(QImage::fromData(fox, "PNG").size(), QSize(128, 128));
    EXPECT_EQ(image(R"({"prompt": "a red fox", "n": 1, "size": "128x128"})"), fox);
    EXPECT_NE(image(R"({"prompt": "a blue fox", "n": 1, "size": "128x128"})"), fox);
    EXPECT_EQ(
        QImage::fromData(image(R"j({"prompt": "x", "n": 1, "size": "1024x1024 (API key required)"})j"), "PNG").size(),
        QSize(256, 256));
    EXPECT_EQ(QImage::fromData(image(R"({"prompt": "x", "n": 1, "size": "5000x1"})"), "PNG").size(), QSize(1024, 16));

    EXPECT_EQ(standIn.post(R"({"n": 1})", {}, QLatin1StringView(ServicePaths::ImageProxy)).status, 400);
    const TimedGetResult test = standIn.get(QLatin1StringView(ServicePaths::ImageTest));
    EXPECT_EQ(test.status, 200);
    EXPECT_FALSE(QImage::fromData(test.body, "PNG").isNull());
}

// With an images service the prompt goes there with the service's key, its model and size; its picture
// (here a JPEG) comes back as PNG, and its error message as the status it sent.
TEST_F(StandInServiceTest, ForwardsImages)
{
    FakeServer upstream;
    QImage small(8, 4, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(small.save(&buffer, "JPG"));
    upstream.enqueue("/v1/images", {.body = R"({"created":1,"data":[{"b64_json":")" + jpeg.toBase64() + R"("}]})"});
    upstream.enqueue("/v1/images", {.status = 400, .body = R"({"error":{"message":"size not supported"}})"});

    ServiceSettings s = settingsIn(dir);
    s.imageUpstreamUrl = upstream.url(u"/v1/images"_s);
    s.upstreamKey = "sk-service";
    s.imageUpstreamModel = u"img-1"_s;
    s.imageUpstreamSize = u"1024x1024"_s;
    StandIn standIn(s);
    const QByteArray body = R"({"prompt": "a \"red\" fox", "n": 1, "size": "32x32"})";
    const Reply reply = standIn.post(body, {{u"API-Key"_s, ""}}, QLatin1StringView(ServicePaths::ImageProxy));
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(QImage::fromData(reply.body, "PNG").size(), QSize(8, 4));
    ASSERT_EQ(upstream.requests().size(), 1);
    EXPECT_EQ(upstream.requests()[0].header("Authorization"), "Bearer sk-service");
    EXPECT_EQ(QString::fromUtf8(runPython(u"import json,sys\nprint(json.dumps(json.loads(sys.stdin.read()), "
                                          "sort_keys=True))"_s,
                                          {}, upstream.requests()[0].body))
                  .trimmed(),
              uR"({"model": "img-1", "n": 1, "prompt": "a \"red\" fox", "size": "1024x1024"})"_s);

    const Reply refused = standIn.post(body, {{u"API-Key"_s, "sk-user"}}, QLatin1StringView(ServicePaths::ImageProxy));
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body, "size not supported");
    EXPECT_EQ(upstream.requests()[1].header("Authorization"), "Bearer sk-user");
}
