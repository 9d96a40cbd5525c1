#include "FakeServer.h"
#include "HostileServer.h"
#include "OrvaneTest.h"
#include "TestCertificates.h"

#include "platform/HttpErrors.h"
#include "platform/HttpRequestSocket.h"
#include "platform/ServicePaths.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QUrl>

#include <memory>

using namespace Qt::Literals::StringLiterals;

using localservice::ScriptedReply;
using namespace std::chrono_literals;

namespace {

// Records a socket's events as short lines: "connected", "headers 200", "progress", "page 200", "error 102".
struct EventLog {
    explicit EventLog(HttpRequestSocket& socket)
    {
        QObject::connect(&socket, &HttpRequestSocket::connected, [this] { add(u"connected"_s); });
        QObject::connect(&socket, &HttpRequestSocket::headersReceived, [this](const HttpHeaderList& h, int status) {
            headers = h;
            add(u"headers "_s + QString::number(status));
        });
        QObject::connect(&socket, &HttpRequestSocket::receiveProgress, [this](qint64, qint64, const QByteArray& data) {
            progressData += data;
            add(u"progress"_s);
        });
        QObject::connect(&socket, &HttpRequestSocket::pageReceived,
                         [this](const QString& address, int status, const HttpHeaderList& h, const QByteArray& b) {
                             pageAddress = address;
                             pageHeaders = h;
                             body = b;
                             add(u"page "_s + QString::number(status));
                             done = true;
                         });
        QObject::connect(&socket, &HttpRequestSocket::error, [this](int code) {
            add(u"error "_s + QString::number(code));
            done = true;
        });
    }
    void add(const QString& event)
    {
        if (event == u"progress"_s && !events.isEmpty() && events.last() == u"progress"_s)
            return; // any number of pieces reads as one
        events.append(event);
    }
    bool waitDone()
    {
        return waitUntil([this] { return done; });
    }

    QStringList events;
    HttpHeaderList headers;
    HttpHeaderList pageHeaders;
    QString pageAddress;
    QByteArray body;
    QByteArray progressData;
    bool done{false};
};

int sslFailure() { return Http::OtherErrorBase + int(QNetworkReply::SslHandshakeFailedError); }

class HttpRequestSocketTest : public OrvaneTest {};

} // namespace

// A GET raises connected, headers, progress and one page, in that order, with the address as given.
TEST_F(HttpRequestSocketTest, GetRaisesTheEventsInOrder)
{
    FakeServer fake;
    fake.enqueue("/notice", {.status = 200, .headers = {{"X-Orvane-Model", "m1"}}, .body = "hello"});
    HttpRequestSocket socket;
    EventLog log(socket);
    const QString address = fake.url(u"/notice?x=1"_s);
    socket.get(address);
    ASSERT_TRUE(log.waitDone());

    EXPECT_EQ(log.events, (QStringList{u"connected"_s, u"headers 200"_s, u"progress"_s, u"page 200"_s}));
    EXPECT_EQ(log.pageAddress, address);
    EXPECT_EQ(log.body, "hello");
    EXPECT_EQ(log.progressData, "hello");
    EXPECT_EQ(log.headers.value("x-orvane-model"), "m1");
    EXPECT_TRUE(log.pageHeaders.text().contains(u"X-Orvane-Model: m1\r\n"_s));

    ASSERT_EQ(fake.requests().size(), 1);
    const auto& request = fake.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/notice?x=1");
    EXPECT_EQ(request.header("Accept"), "*/*");
    EXPECT_EQ(request.header("Accept-Language"), "en");
    EXPECT_FALSE(request.encrypted);
}

// A POST carries the header table, the content type and the body with its length.
TEST_F(HttpRequestSocketTest, PostSendsHeaderTableAndBody)
{
    FakeServer fake;
    fake.enqueue(ServicePaths::ChatProxy, {.body = "answer"});
    HttpRequestSocket socket;
    EventLog log(socket);
    const QByteArray body = "{\"model\":\"gpt\",\"text\":\"caf\xc3\xa9\"}";
    socket.setRequestHeader(u"AI-Model"_s, u"first"_s);
    socket.setRequestHeader(u"Text-Encoding"_s, QByteArray("mac_roman"));
    socket.setRequestHeader(u"ai-model"_s, u"gpt-5.6-luna"_s); // replaces, any case
    socket.setPostContent(body, u"application/json"_s);
    socket.post(fake.url(QLatin1StringView(ServicePaths::ChatProxy)));
    ASSERT_TRUE(log.waitDone());

    EXPECT_EQ(log.events.last(), u"page 200"_s);
    ASSERT_EQ(fake.requests().size(), 1);
    const auto& request = fake.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, body);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Content-Length"), QByteArray::number(body.size()));
    EXPECT_EQ(request.header("AI-Model"), "gpt-5.6-luna");
    EXPECT_EQ(request.header("Text-Encoding"), "mac_roman");
    int aiModelHeaders = 0;
    for (const auto& [name, value] : request.headers)
        aiModelHeaders += name.compare("AI-Model", Qt::CaseInsensitive) == 0;
    EXPECT_EQ(aiModelHeaders, 1);
}

// Every HTTP status arrives as a page with its body (a 1xx has none by HTTP's rules); redirects are not
// followed.
TEST_F(HttpRequestSocketTest, StatusesOtherThan200ArePages)
{
    struct Case {
        int status;
        HttpHeaderList headers;
    };
    const Case cases[] = {
        {102, {}},
        {400, {}},
        {401, {{"WWW-Authenticate", "Bearer"}}},
        {404, {}},
        {429, {}},
        {500, {}},
        {503, {}},
        {504, {}},
        {301, {{"Location", "/elsewhere"}}},
        {302, {{"Location", "http://127.0.0.1:1/"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        FakeServer fake;
        fake.enqueue("/x", {.status = c.status, .headers = c.headers, .body = "body " + QByteArray::number(c.status)});
        HttpRequestSocket socket;
        EventLog log(socket);
        socket.get(fake.url(u"/x"_s));
        ASSERT_TRUE(log.waitDone());
        const QString status = QString::number(c.status);
        const bool hasBody = c.status >= 200;
        QStringList expected{u"connected"_s, u"headers "_s + status, u"progress"_s, u"page "_s + status};
        if (!hasBody)
            expected.removeAll(u"progress"_s);
        EXPECT_EQ(log.events, expected);
        EXPECT_EQ(log.body, hasBody ? "body " + QByteArray::number(c.status) : QByteArray());
        EXPECT_EQ(fake.requests().size(), 1);
    }
}

// Failures to connect or to get a reply are error events with the program's codes; an address that is not
// http or https is refused before anything is sent.
TEST_F(HttpRequestSocketTest, FailuresAreErrorEvents)
{
    FakeServer refusing;
    const QString refusedAddress = refusing.url(u"/x"_s);
    refusing.stop();

    FakeServer closing;
    closing.enqueue("/x", {.closeWithoutReply = true});
    FakeServer cut; // headers and part of the body, then the connection closes
    cut.enqueue("/x", {.body = "partial body", .sendOnly = 4, .thenClose = true});

    struct Case {
        const char* name;
        QString address;
        int code;
    };
    const Case cases[] = {
        {"refused", refusedAddress, Http::ErrorUnreachable},
        {"closed without reply", closing.url(u"/x"_s), Http::ErrorUnreachable},
        {"file address", u"file:///etc/passwd"_s, Http::ErrorHostNotFound},
        {"other protocol", u"ftp://127.0.0.1/x"_s, Http::ErrorHostNotFound},
        {"no host", u"http:///x"_s, Http::ErrorHostNotFound},
        {"not an address", u"proxy"_s, Http::ErrorHostNotFound},
        {"empty", QString(), Http::ErrorHostNotFound},
        {"cut short", cut.url(u"/x"_s), Http::ErrorUnreachable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequestSocket socket;
        EventLog log(socket);
        socket.post(c.address);
        ASSERT_TRUE(log.waitDone());
        EXPECT_EQ(log.events.last(), u"error "_s + QString::number(c.code));
        EXPECT_FALSE(log.events.contains(u"page 200"_s));
    }
    // A request the server took but did not answer is not sent a second time.
    EXPECT_EQ(closing.requests().size(), 1);
    EXPECT_EQ(cut.requests().size(), 1);
}

// The secure socket fetches an http address over TLS at the same port; an https address is TLS on any
// socket and never goes out as plain HTTP.
TEST_F(HttpRequestSocketTest, HttpsIsAlwaysVerifiedTlsAndThePortIsKept)
{
    ScopedTrustedTestCa trust;
    FakeServer tls(FakeServer::Mode::PlainAndTls);
    tls.setFallback({.body = "true"});

    struct Case {
        const char* name;
        bool secure;
        QString address;
        bool encrypted;
    };
    const Case cases[] = {
        {"plain socket, http", false, tls.url(u"/a"_s, false), false},
        {"secure socket, http", true, tls.url(u"/b"_s, false), true},
        {"plain socket, https", false, tls.url(u"/c"_s, true), true},
        {"secure socket, https", true, tls.url(u"/d"_s, true), true},
        {"localhost name", true, u"http://localhost:"_s + QString::number(tls.port()) + u"/e"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tls.clearRequests();
        HttpRequestSocket socket;
        socket.setSecure(c.secure);
        EventLog log(socket);
        socket.get(c.address);
        ASSERT_TRUE(log.waitDone());
        EXPECT_EQ(log.events.last(), u"page 200"_s);
        EXPECT_EQ(log.body, "true");
        ASSERT_EQ(tls.requests().size(), 1);
        EXPECT_EQ(tls.requests()[0].encrypted, c.encrypted);
    }

    // A server that speaks only plain HTTP never sees the https request as plain text.
    FakeServer plain;
    plain.setFallback({.body = "true"});
    HttpRequestSocket socket;
    EventLog log(socket);
    socket.get(plain.url(u"/x"_s, true));
    ASSERT_TRUE(log.waitDone());
    EXPECT_TRUE(log.events.last().startsWith(u"error "_s));
    EXPECT_TRUE(plain.requests().isEmpty());
}

// A certificate that does not verify ends the request as an error, before anything is sent.
TEST_F(HttpRequestSocketTest, CertificatesThatDoNotVerifyAreErrors)
{
    ScopedTrustedTestCa trust;
    struct Case {
        const char* name;
        FakeServer::Mode mode;
    };
    const Case cases[] = {
        {"unknown authority", FakeServer::Mode::UntrustedTls},
        {"other host name", FakeServer::Mode::WrongHostTls},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer fake(c.mode);
        fake.setFallback({.body = "true"});
        HttpRequestSocket socket;
        socket.setSecure(true);
        EventLog log(socket);
        socket.get(fake.url(QLatin1StringView(ServicePaths::HttpsProbe)));
        ASSERT_TRUE(log.waitDone());
        EXPECT_EQ(log.events, QStringList{u"error "_s + QString::number(sslFailure())});
        EXPECT_TRUE(fake.requests().isEmpty());
    }

    // Without the test authority, even the good certificate is unknown.
    Http::setExtraTrustedCertificatesForTests({});
    FakeServer fake(FakeServer::Mode::Tls);
    HttpRequestSocket socket;
    EventLog log(socket);
    socket.get(fake.url(QLatin1StringView(ServicePaths::HttpsProbe)));
    ASSERT_TRUE(log.waitDone());
    EXPECT_EQ(log.events, QStringList{u"error "_s + QString::number(sslFailure())});
}

// Header values lose CR, LF and the other control characters except TAB, so a value can't add a header.
TEST_F(HttpRequestSocketTest, HeaderValuesAreCleaned)
{
    struct Case {
        const char* name;
        QByteArray value;
        QByteArray cleaned;
    };
    const Case cases[] = {
        {"plain", "gpt-5.6-luna", "gpt-5.6-luna"},
        {"tab kept", "a\tb", "a\tb"},
        {"line break", "a\r\nInjected: 1", "aInjected: 1"},
        {"lone LF and CR", "a\nb\rc", "abc"},
        {"NUL, bell, escape, DEL",
         QByteArray("a\0b\x07"
                    "c\x1b"
                    "d\x7f",
                    8),
         "abcd"},
        {"Mac Roman and UTF-8 bytes kept", "caf\x8e \xc3\xa9", "caf\x8e \xc3\xa9"},
        {"Shift JIS kept", "\x83\x5c\x95\x5c", "\x83\x5c\x95\x5c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Http::cleanHeaderValue(c.value), c.cleaned);
    }

    FakeServer fake;
    fake.setFallback({.body = "ok"});
    HttpRequestSocket socket;
    EventLog log(socket);
    socket.setRequestHeader(u"Current-Prompt"_s, u"hi\r\nInjected: yes\r\n\r\nGET / HTTP/1.0"_s);
    socket.setRequestHeader(u"Bad\r\nName:"_s, QByteArray("x"));
    socket.post(fake.url(u"/p"_s));
    ASSERT_TRUE(log.waitDone());
    ASSERT_EQ(fake.requests().size(), 1);
    const auto& request = fake.requests()[0];
    EXPECT_EQ(request.header("Current-Prompt"), "hiInjected: yesGET / HTTP/1.0");
    EXPECT_FALSE(request.hasHeader("Injected"));
    EXPECT_EQ(request.header("BadName"), "x");
}

// The one table from Qt's errors to the program's codes.
TEST(HttpErrorCodes, MapQtErrorsToTheProgramsCodes)
{
    using E = QNetworkReply;
    struct Case {
        QNetworkReply::NetworkError error;
        bool offline;
        int code;
    };
    const Case cases[] = {
        {E::ConnectionRefusedError, false, 102},
        {E::RemoteHostClosedError, false, 102},
        {E::TimeoutError, false, 102},
        {E::OperationCanceledError, false, 102},
        {E::ProxyConnectionRefusedError, false, 102},
        {E::ProxyConnectionClosedError, false, 102},
        {E::ProxyTimeoutError, false, 102},
        {E::HostNotFoundError, false, 103},
        {E::ProxyNotFoundError, false, 103},
        {E::TemporaryNetworkFailureError, false, -3162},
        {E::NetworkSessionFailedError, false, -3162},
        {E::ConnectionRefusedError, true, -3162},
        {E::HostNotFoundError, true, -3162},
        {E::UnknownNetworkError, true, -3162},
        {E::SslHandshakeFailedError, true, 1006},
        {E::SslHandshakeFailedError, false, 1006},
        {E::UnknownNetworkError, false, 1099},
        {E::ProxyAuthenticationRequiredError, false, 1105},
        {E::ProtocolUnknownError, false, 1301},
        {E::ProtocolFailure, false, 1399},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.error));
        EXPECT_EQ(Http::errorCode(c.error, c.offline), c.code);
    }
    // Codes other than the three named ones never fall among them.
    for (int e = 1; e < 600; ++e) {
        const int code = Http::errorCode(QNetworkReply::NetworkError(e));
        if (code != 102 && code != 103 && code != -3162) {
            EXPECT_TRUE(code < 101 || code > 105) << e;
        }
    }
}

// The address decides the scheme: https stays https, a secure socket turns http into https; the port
// written in the address is kept, else the scheme's own applies.
TEST(HttpRequestUrl, SchemeAndPortFollowTheAddress)
{
    struct Case {
        const char* address;
        bool secure;
        const char* url; // empty: refused
    };
    const Case cases[] = {
        {"http://example.test/chat/", false, "http://example.test/chat/"},
        {"http://example.test/chat/", true, "https://example.test/chat/"},
        {"http://127.0.0.1:8080/v1/chat", true, "https://127.0.0.1:8080/v1/chat"},
        {"HTTPS://example.test:8443/x", false, "https://example.test:8443/x"},
        {"https://example.test/x", false, "https://example.test/x"},
        {"file:///etc/passwd", false, ""},
        {"javascript:alert(1)", true, ""},
        {"example.test/x", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const auto url = Http::requestUrl(QString::fromLatin1(c.address), c.secure);
        EXPECT_EQ(url ? url->toString() : QString(), QString::fromLatin1(c.url));
    }
    EXPECT_EQ(Http::requestUrl(u"http://h/x"_s, false)->port(80), 80);
    EXPECT_EQ(Http::requestUrl(u"http://h/x"_s, true)->port(443), 443);
    EXPECT_EQ(Http::requestUrl(u"http://h:81/x"_s, true)->port(443), 81);
}

// A socket deleted while its request is in flight raises nothing later, and frees its reply at once: the
// event loop may never run again.
TEST_F(HttpRequestSocketTest, DeletingTheSocketDropsItsRequest)
{
    FakeServer fake;
    fake.enqueue("/held", {.body = "late", .hold = true});
    auto socket = std::make_unique<HttpRequestSocket>();
    EventLog log(*socket);
    socket->get(fake.url(u"/held"_s));
    ASSERT_TRUE(fake.waitForRequests(1));
    const auto replies = [] { return QCoreApplication::instance()->findChildren<QNetworkReply*>().size(); };
    ASSERT_EQ(replies(), 1);
    socket.reset();
    EXPECT_EQ(replies(), 0);
    fake.releaseHeld();
    drainEvents();
    EXPECT_FALSE(log.events.contains(u"page 200"_s));
    EXPECT_FALSE(log.done);
}

// At quit the shared network manager goes while the application still exists (its network thread needs it
// to close TLS connections); a request made afterwards gets a new one.
TEST_F(HttpRequestSocketTest, TheNetworkGoesAtQuit)
{
    FakeServer fake;
    fake.enqueue("/one", {.body = "one"});
    fake.enqueue("/two", {.body = "two"});
    const auto managers = [] { return QCoreApplication::instance()->findChildren<QNetworkAccessManager*>().size(); };
    HttpRequestSocket socket;
    EventLog log(socket);
    socket.get(fake.url(u"/one"_s));
    ASSERT_TRUE(waitUntil([&] { return log.done; }));
    ASSERT_EQ(managers(), 1);
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
    EXPECT_EQ(managers(), 0);

    log.done = false;
    socket.get(fake.url(u"/two"_s));
    ASSERT_TRUE(waitUntil([&] { return log.done; }));
    EXPECT_EQ(log.body, QByteArray("two"));
}

// The GET with a time-out raises no events and hands its continuation the page, its status, or, when the
// transfer fails or times out, what was received so far.
TEST_F(HttpRequestSocketTest, TimedGetReturnsWhatArrived)
{
    FakeServer fake;
    fake.enqueue(ServicePaths::HttpsProbe, {.body = "true"});
    fake.enqueue("/missing", {.status = 404, .body = "not here"});
    fake.enqueue("/cut", {.body = "true", .sendOnly = 2, .thenClose = true});
    fake.enqueue("/silent", {.hold = true});

    struct Case {
        const char* path;
        int status;
        QByteArray body;
        int errorCode;
        // Only the silent server meets a short time-out (its result is the same whenever that strikes); the
        // others answer in their own time, however busy the machine is.
        std::chrono::milliseconds timeout = std::chrono::milliseconds(WaitDeadlineMs);
    };
    const Case cases[] = {
        {ServicePaths::HttpsProbe, 200, "true", 0},
        {"/missing", 404, "not here", 0},
        {"/cut", 200, "tr", Http::ErrorUnreachable},
        {"/silent", 0, "", Http::ErrorUnreachable, 300ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HttpRequestSocket socket;
        EventLog log(socket);
        std::optional<TimedGetResult> result;
        QObject context;
        socket.getWithTimeout(fake.url(QString::fromLatin1(c.path)), c.timeout, &context,
                              [&](const TimedGetResult& r) { result = r; });
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->body, c.body);
        EXPECT_EQ(result->errorCode, c.errorCode);
        EXPECT_EQ(result->isComplete(), c.errorCode == 0);
        EXPECT_TRUE(log.events.isEmpty());
    }
}

// Against a hostile server, every kind of request (GET, POST, timed GET) ends in its own error within the
// limits: a body over the limit (announced or not, and as an error page), headers over the limit, a dripping
// body past the deadline and silence past the inactivity time-out. No step is handed more than the limit.
TEST_F(HttpRequestSocketTest, HostileRepliesEndWithinTheLimits)
{
    using Act = HostileServer::Act;
    constexpr qint64 limit = 256 * 1024;
    struct Case {
        const char* name;
        HostileServer::Script script;
        int error;
        bool waitsForTheClock{false}; // only these run with short time-outs: the others never meet theirs
    };
    const Case cases[] = {
        {"announced body", {.act = Act::EndlessBody, .bytes = 64 << 20}, Http::ErrorReplyTooLarge},
        {"unannounced body", {.act = Act::EndlessBody, .bytes = 64 << 20, .announce = false}, Http::ErrorReplyTooLarge},
        {"error page", {.act = Act::EndlessBody, .status = 500, .bytes = 10 << 20}, Http::ErrorReplyTooLarge},
        {"headers", {.act = Act::HugeHeaders, .bytes = 96 * 1024}, Http::ErrorHeadersTooLarge},
        {"drip", {.act = Act::Drip, .intervalMs = 20}, Http::ErrorUnreachable, true},
        {"silence", {.act = Act::Silence}, Http::ErrorUnreachable, true},
        {"within the limits", {.act = Act::Body, .body = QByteArray(limit, 'x')}, 0},
    };
    enum class Kind { Get, Post, TimedGet };
    for (const Kind kind : {Kind::Get, Kind::Post, Kind::TimedGet}) {
        const bool timed = kind == Kind::TimedGet;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == Kind::Post ? " (POST)" : timed ? " (timed GET)" : ""));
            HostileServer server(c.script);
            HttpRequestSocket socket;
            socket.setMaxBodyBytes(limit);
            socket.setMaxHeaderBytes(64 * 1024);
            const std::chrono::milliseconds timeout = c.waitsForTheClock ? 300ms : 60s;
            int error = -1;
            qint64 largestStep = 0;
            qint64 received = 0;
            if (timed) {
                QObject context;
                socket.getWithTimeout(server.url(), timeout, &context, [&](const TimedGetResult& r) {
                    error = r.errorCode;
                    received = r.body.size();
                });
                ASSERT_TRUE(waitUntil([&] { return error >= 0; }, 120000));
            } else {
                socket.setInactivityTimeout(timeout);
                socket.setDeadline(2 * timeout);
                QObject::connect(&socket, &HttpRequestSocket::receiveProgress,
                                 [&](qint64 total, qint64, const QByteArray& data) {
                                     largestStep = std::max<qint64>(largestStep, data.size());
                                     received = total;
                                 });
                QObject::connect(&socket, &HttpRequestSocket::pageReceived,
                                 [&](const QString&, int, const HttpHeaderList&, const QByteArray& body) {
                                     error = 0;
                                     received = body.size();
                                 });
                QObject::connect(&socket, &HttpRequestSocket::error, [&](int code) { error = code; });
                if (kind == Kind::Post) {
                    socket.setPostContent("{}", u"application/json"_s);
                    socket.post(server.url());
                } else {
                    socket.get(server.url());
                }
                ASSERT_TRUE(waitUntil([&] { return error >= 0; }, 120000));
            }
            EXPECT_EQ(error, c.error);
            EXPECT_LE(received, limit);
            EXPECT_LE(largestStep, limit);
            EXPECT_FALSE(socket.isBusy());
        }
    }
}

// A fast server's endless answer to a POST is read no further ahead than the read buffer while the program
// reads (Qt's HTTP thread could otherwise hold tens of megabytes unread): no step is handed more than the
// read buffer, and the request ends at its limit. The server is a separate process, so it sends as fast as
// the system lets it; it answers once told to (as a chat service answers once it has thought) and stops
// when the connection closes.
TEST_F(HttpRequestSocketTest, FastEndlessAnswerIsNotReadAhead)
{
    const QString script = uR"(
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
print(server.getsockname()[1], flush=True)
client, _ = server.accept()
request = b""
while b"\r\n\r\n" not in request:
    request += client.recv(65536)
sys.stdin.readline()
client.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n")
piece = b"x" * (1 << 20)
try:
    for _ in range(1024):
        client.sendall(piece)
except OSError:
    pass
)"_s;
    QProcess server;
    server.start(u"python3"_s, {u"-c"_s, script});
    ASSERT_TRUE(server.waitForReadyRead(ProgramDeadlineMs)) << server.readAllStandardError().toStdString();
    const QByteArray port = server.readAllStandardOutput().trimmed();

    HttpRequestSocket socket;
    socket.setMaxBodyBytes(32 << 20);
    socket.setPostContent("{}", u"application/json"_s);
    int error = -1;
    qint64 largestStep = 0;
    QObject::connect(&socket, &HttpRequestSocket::receiveProgress, [&](qint64, qint64, const QByteArray& data) {
        largestStep = std::max<qint64>(largestStep, data.size());
    });
    QObject::connect(&socket, &HttpRequestSocket::error, [&](int code) { error = code; });
    socket.post(u"http://127.0.0.1:"_s + QString::fromLatin1(port) + u"/"_s);
    drainEvents();
    server.write("answer\n");
    ASSERT_TRUE(waitUntil([&] { return error >= 0; }));
    EXPECT_EQ(error, Http::ErrorReplyTooLarge);
    EXPECT_LE(largestStep, HttpRequestSocket::ReadBufferBytes);
    EXPECT_TRUE(server.waitForFinished(ProgramDeadlineMs));
}
