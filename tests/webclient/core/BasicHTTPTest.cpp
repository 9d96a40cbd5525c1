// The client object: a request's road from Get to its one ending, over a loopback server.
#include "HostileServer.h"
#include "OrvaneTest.h"
#include "RawServer.h"

#include "platform/TcpConnection.h"
#include "settings/core/DataFolders.h"
#include "state/Globals.h"
#include "webclient/core/BasicHTTP.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every event of a client, one line each, in order.
class Trace {
public:
    // The lambdas capture this and have no context object, so they outlive the Trace; each test
    // therefore calls client.disconnect() before its Trace goes out of scope.
    explicit Trace(BasicHTTP& client)
    {
        QObject::connect(&client, &BasicHTTP::Cancelled, [this] { add(u"Cancelled"_s); });
        QObject::connect(&client, &BasicHTTP::FileReceived,
                         [this](const QString& type, const QString&, bool) { add(u"FileReceived "_s + type); });
        QObject::connect(&client, &BasicHTTP::GotHeaders, [this](int status, const HTTPHeaders&, bool interim, bool) {
            // interim marks a 1xx header block such as 100 Continue, which comes before the final
            // status.
            add(u"GotHeaders %1%2"_s.arg(status).arg(interim ? u" interim"_s : QString()));
        });
        QObject::connect(&client, &BasicHTTP::OperationError,
                         [this](const QString& message, bool) { add(u"OperationError "_s + message); });
        QObject::connect(&client, &BasicHTTP::PageReceived, [this](const QString&, const QByteArray& body, bool) {
            add(u"PageReceived "_s + QString::fromLatin1(body));
        });
        QObject::connect(&client, &BasicHTTP::ProgressChange,
                         [this](const QString& text) { add(u"Progress "_s + text); });
        QObject::connect(&client, &BasicHTTP::ProtocolError,
                         [this](int status, const HTTPHeaders&, const QString&, const QString&) {
                             add(u"ProtocolError %1"_s.arg(status));
                         });
        QObject::connect(&client, &BasicHTTP::TCPError, [this](int code) { add(u"TCPError %1"_s.arg(code)); });
        QObject::connect(&client, &BasicHTTP::BadRedirection,
                         [this](const QString& url) { add(u"BadRedirection "_s + url); });
    }

    // The lines without the progress texts.
    QStringList events() const
    {
        QStringList out;
        // Progress texts are left out so expectations list only the outcome events.
        for (const QString& line : lines) {
            if (!line.startsWith(u"Progress"_s))
                out.append(line);
        }
        return out;
    }
    bool ended() const
    {
        // A failure's Cancelled comes after its error line, so waiting for an ending also waits
        // for the error.
        return !lines.isEmpty() && (lines.back() == u"Cancelled"_s || lines.back().startsWith(u"PageReceived"_s) ||
                                    lines.back().startsWith(u"FileReceived"_s));
    }

    QStringList lines;

private:
    void add(const QString& line) { lines.append(line); }
};

// Each test gets a fresh client and a fresh loopback RawServer; waitUntil and drainEvents come
// from OrvaneTest.
class BasicHTTPTest : public OrvaneTest {
protected:
    // Waits for the request's end, then gives the event loop a few more turns so anything raised after it
    // would show.
    void finish(const Trace& trace)
    {
        ASSERT_TRUE(waitUntil([&] { return trace.ended(); }, 30000));
        // Turns the loop again so that a second ending raised after the first lands in the trace
        // and breaks the exact comparison.
        drainEvents();
    }

    BasicHTTP client;
    RawServer server;
};

const QByteArray PngBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("\r\n\r\n") + QByteArray(5000, 'p');

} // namespace

// Each way a request can end, with the events in their order: exactly one ending, Cancelled last on failure.
TEST_F(BasicHTTPTest, EndsExactlyOnce)
{
    struct Row {
        const char* name;
        RawServer::Reply reply;
        QStringList events;
    };
    // A 404 ends in ProtocolError with no GotHeaders, while a 401 is delivered as a page. Bad
    // framing reports GotHeaders before OperationError. A 201's Location is not followed, a
    // redirect to a non-HTTP scheme ends in BadRedirection, and a connection closed early ends in
    // TCPError 102.
    const Row rows[] = {
        {"length",
         {{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", "lo"}, false},
         {u"GotHeaders 200"_s, u"PageReceived hello"_s}},
        {"until close", {{"HTTP/1.0 200 OK\r\n\r\nhel", "lo"}}, {u"GotHeaders 200"_s, u"PageReceived hello"_s}},
        {"chunked on a kept connection",
         {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nhel\r\n", "2\r\nlo\r\n0\r\n\r\n"}, false},
         {u"GotHeaders 200"_s, u"PageReceived hello"_s}},
        {"interim first",
         {{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, false},
         {u"GotHeaders 100 interim"_s, u"GotHeaders 200"_s, u"PageReceived ok"_s}},
        {"cut short",
         {{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhel"}},
         {u"GotHeaders 200"_s, u"TCPError 102"_s, u"Cancelled"_s}},
        {"closed before the header", {{"HTTP/1.1 200 OK\r\nContent-"}}, {u"TCPError 102"_s, u"Cancelled"_s}},
        {"refused status",
         {{"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc"}, false},
         {u"ProtocolError 404"_s, u"Cancelled"_s}},
        {"401 is delivered",
         {{"HTTP/1.1 401 Unauthorized\r\nContent-Length: 2\r\n\r\nno"}, false},
         {u"GotHeaders 401"_s, u"PageReceived no"_s}},
        {"bad framing",
         {{"HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\nabc"}, false},
         {u"GotHeaders 200"_s, u"OperationError Bad Response!"_s, u"Cancelled"_s}},
        {"201 with a location is a result",
         {{"HTTP/1.1 201 Created\r\nLocation: /elsewhere\r\nContent-Length: 1\r\n\r\n!"}, false},
         {u"GotHeaders 201"_s, u"PageReceived !"_s}},
        {"redirect to another scheme",
         {{"HTTP/1.1 302 Found\r\nLocation: ftp://a.example/x\r\nContent-Length: 0\r\n\r\n"}, false},
         {u"GotHeaders 302"_s, u"BadRedirection ftp://a.example/x"_s, u"Cancelled"_s}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Trace trace(client);
        server.enqueue(row.reply);
        // Get reads this shared global, so it is set before each request.
        Globals::RequestType = RequestKind::Get;
        client.Get(server.url(u"/x"_s));
        finish(trace);
        EXPECT_EQ(trace.events(), row.events);
        // Drops this row's lambdas before its Trace is destroyed.
        client.disconnect();
    }
}

TEST_F(BasicHTTPTest, RefusedPortAndSilentServer)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    // Closing the listener right after it got an ephemeral port leaves a port that refuses the
    // connection.
    closed.close();
    {
        Trace trace(client);
        Globals::RequestType = RequestKind::Get;
        client.Get(u"http://127.0.0.1:%1/x"_s.arg(port));
        finish(trace);
        EXPECT_EQ(trace.events(), (QStringList{u"TCPError -3162"_s, u"Cancelled"_s}));
        // A refusal gives the same error code as a timeout; TimedOut is what tells them apart.
        EXPECT_FALSE(client.TimedOut) << "refused, not timed out";
        client.disconnect();
    }
    {
        Trace trace(client);
        server.enqueue(RawServer::Reply{{}, false, true});
        // A 200 ms inactivity limit makes the silent server time out quickly.
        client.InactivityTimeoutMs = 200;
        client.Get(server.url(u"/silent"_s));
        finish(trace);
        EXPECT_EQ(trace.events(), (QStringList{u"TCPError -3162"_s, u"Cancelled"_s}));
        EXPECT_TRUE(client.TimedOut);
    }
}

// A server that keeps the request alive a byte at a time is cut off at the deadline, which a redirect does
// not start again. The deadline is long, and brought forward once the dripping has begun: nothing depends on
// how fast the redirect and the second connection are.
TEST_F(BasicHTTPTest, DripEndsAtTheDeadline)
{
    HostileServer drip({.act = HostileServer::Act::Drip, .intervalMs = 20});
    server.enqueue("HTTP/1.1 302 Found\r\nLocation: " + drip.url(u"/img"_s).toUtf8() + "\r\nContent-Length: 0\r\n\r\n");
    Trace trace(client);
    // The client's deadline timer is found by object name so the test can check its interval and
    // fire it.
    auto* deadline = client.findChild<QTimer*>(u"deadline"_s);
    ASSERT_NE(deadline, nullptr);
    constexpr int LongDeadlineMs = 60 * 60 * 1000;
    client.DeadlineMs = LongDeadlineMs;
    QObject::connect(&client, &BasicHTTP::GotHeaders, &client, [&](int status, const HTTPHeaders&, bool, bool) {
        // If the redirect restarted the deadline, it would start with this 1 ms value, and the
        // interval check on the 200 would fail.
        if (status == 302) {
            // A deadline started again for the redirect would be this short one.
            client.DeadlineMs = 1;
            return;
        }
        EXPECT_TRUE(deadline->isActive());
        EXPECT_EQ(deadline->interval(), LongDeadlineMs);
        // Fires the hour-long deadline at once rather than waiting for it.
        deadline->start(0);
    });
    Globals::RequestType = RequestKind::Get;
    client.Get(server.url(u"/x"_s));
    finish(trace);
    EXPECT_EQ(trace.events(),
              (QStringList{u"GotHeaders 302"_s, u"GotHeaders 200"_s, u"TCPError -3162"_s, u"Cancelled"_s}));
    // One request at the drip server shows that nothing was retried after the deadline.
    EXPECT_EQ(drip.requests().size(), 1);
    EXPECT_FALSE(client.isBusy());
    EXPECT_TRUE(client.TimedOut);
}

TEST_F(BasicHTTPTest, BadAddressNeverConnects)
{
    Trace trace(client);
    client.Get(u"nodot/x"_s);
    // The two events are raised inside Get itself, checked without waiting, and no connection is
    // made.
    EXPECT_EQ(trace.lines, (QStringList{u"OperationError Bad URL!"_s, u"Cancelled"_s}));
    drainEvents();
    EXPECT_EQ(server.connections, 0);
}

TEST_F(BasicHTTPTest, FollowsRedirectsWithinLimits)
{
    // Relative and absolute targets; 303 and 307 alike.
    server.enqueue("HTTP/1.1 302 Found\r\nLocation: /second\r\nContent-Length: 0\r\n\r\n", false);
    server.enqueue("HTTP/1.1 307 Temporary\r\nLocation: " + server.url(u"/third;x=1"_s).toUtf8() + "\r\n\r\n");
    server.enqueue("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone");
    {
        Trace trace(client);
        Globals::RequestType = RequestKind::Get;
        client.Get(server.url(u"/first"_s));
        finish(trace);
        EXPECT_EQ(trace.events(),
                  (QStringList{u"GotHeaders 302"_s, u"GotHeaders 307"_s, u"GotHeaders 200"_s, u"PageReceived done"_s}));
        ASSERT_EQ(server.requests.size(), 3);
        // The relative Location is resolved against the server, and the ";x=1" parameter is kept
        // in the path.
        EXPECT_TRUE(server.requests[1].startsWith("GET /second HTTP/1.1\r\n"));
        EXPECT_TRUE(server.requests[2].startsWith("GET /third;x=1 HTTP/1.1\r\n"));
        client.disconnect();
    }
    // A loop stops after ten redirects.
    for (int i = 0; i < 12; ++i)
        server.enqueue("HTTP/1.1 301 Moved\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n");
    Trace trace(client);
    client.Get(server.url(u"/loop"_s));
    finish(trace);
    // Only the last two events are compared, since eleven GotHeaders lines come before them.
    EXPECT_EQ(trace.events().mid(trace.events().size() - 2),
              (QStringList{u"OperationError Too Many Redirects!"_s, u"Cancelled"_s}));
    EXPECT_EQ(server.requests.size(), 3 + 11);
}

// The key and the e-mail address go only to the host and port the request was made to.
TEST_F(BasicHTTPTest, CredentialsNeverFollowARedirectElsewhere)
{
    RawServer other;
    other.enqueue("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    server.enqueue("HTTP/1.1 302 Found\r\nLocation: " + other.url(u"/img"_s).toUtf8() +
                   "\r\nContent-Length: 0\r\n\r\n");
    // These globals give the key, the address and a Post with one conversation entry, all of which
    // go out with the request.
    Globals::APIKey = u"sk-secret"_s;
    Globals::CurrentHiddenUserEmail = u"me@example.com"_s;
    Globals::RequestType = RequestKind::Post;
    Globals::ConversationArray = {u"You:    \rhello"_s};
    Trace trace(client);
    client.Get(server.url(u"/chat"_s));
    finish(trace);
    ASSERT_EQ(server.requests.size(), 1);
    ASSERT_EQ(other.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].contains("\r\nAPI-Key: sk-secret\r\n"));
    EXPECT_TRUE(server.requests[0].contains("\r\nEmail: me@example.com\r\n"));
    // The other server is on a different port of the same loopback address, and that already
    // counts as elsewhere.
    EXPECT_FALSE(other.requests[0].contains("API-Key"));
    EXPECT_FALSE(other.requests[0].contains("Email"));
}
