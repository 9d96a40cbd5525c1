#include "OrvaneTest.h"

#include "localservice/HttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>
#include <memory>
#include <vector>

using localservice::HttpRequest;
using localservice::HttpServer;
using localservice::Responder;

namespace {

// A client on its own connection that keeps whatever the server answers.
struct Client {
    explicit Client(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { reply += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000));
    }
    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        EXPECT_TRUE(waitUntil([this] { return socket.bytesToWrite() == 0; }, 10000));
    }
    bool waitForStatus(int status)
    {
        return waitUntil([&] { return reply.startsWith("HTTP/1.1 " + QByteArray::number(status)); }, 10000);
    }

    QTcpSocket socket;
    QByteArray reply;
};

QByteArray post(qsizetype length)
{
    return "POST / HTTP/1.1\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

class HttpServerTest : public OrvaneTest {
protected:
    void listen(HttpServer::Budget budget)
    {
        server.setBudget(budget);
        ASSERT_TRUE(server.listenOnLoopback());
    }
    // Pumps events until the predicate holds, noting the largest counts the server reached meanwhile.
    bool watchUntil(const std::function<bool()>& predicate)
    {
        return waitUntil(
            [&] {
                peakOpen = std::max(peakOpen, server.openConnections());
                peakBuffered = std::max(peakBuffered, server.bufferedBytes());
                return predicate();
            },
            10000);
    }

    std::vector<Responder> held;
    HttpServer server{[this](const HttpRequest&, const Responder& r) { held.push_back(r); }};
    int peakOpen{0};
    qsizetype peakBuffered{0};
};

void answer(std::vector<Responder>& held)
{
    for (const Responder& r : held)
        r.respond({200, {}, "ok"});
    held.clear();
}

} // namespace

// Above the cap, with every connection having sent something, no connection is taken: the next waits in the
// system's queue and is served once one ends.
TEST_F(HttpServerTest, ConnectionsAboveTheCapWait)
{
    listen({.connections = 3, .bufferedBytes = 1 << 20});
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(std::make_unique<Client>(server.serverPort()));
        idle.back()->send("GET / HT");
    }
    ASSERT_TRUE(watchUntil([&] { return server.openConnections() == 3 && server.bytesReceived() == 3 * 8; }));

    Client waiting(server.serverPort()); // the system completes the handshake; the server does not take it
    waiting.send("GET / HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(watchUntil([&] { return server.bytesReceived() == 3 * 8; }));
    drainEvents();
    EXPECT_TRUE(held.empty());

    idle.front()->socket.abort();
    ASSERT_TRUE(watchUntil([&] { return !held.empty(); }));
    answer(held);
    EXPECT_TRUE(waiting.waitForStatus(200));
    EXPECT_LE(peakOpen, 3);
}

// At the cap a connection that has sent nothing gives way to a new one, the oldest first: idle connections
// can't keep a client out until they time out (here, not within the test).
TEST_F(HttpServerTest, SilentConnectionsGiveWayAtTheCap)
{
    listen({.connections = 3, .bufferedBytes = 1 << 20, .idleMs = 600000});
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 8; ++i)
        idle.push_back(std::make_unique<Client>(server.serverPort()));
    const auto dropped = [&] {
        return std::count_if(idle.cbegin(), idle.cend(), [](const std::unique_ptr<Client>& c) {
            return c->socket.state() == QAbstractSocket::UnconnectedState;
        });
    };
    ASSERT_TRUE(watchUntil([&] { return dropped() == 5; }));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(idle[i]->socket.state(), QAbstractSocket::UnconnectedState) << i;

    Client client(server.serverPort());
    client.send("GET / HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(watchUntil([&] { return !held.empty(); }));
    answer(held);
    EXPECT_TRUE(client.waitForStatus(200));
    EXPECT_EQ(dropped(), 6);
    EXPECT_LE(peakOpen, 3);
}

// The bytes held for requests not yet whole are counted across connections; the request that would pass
// the budget is answered 503 and dropped, the others go on.
TEST_F(HttpServerTest, BufferedBytesStayWithinTheBudget)
{
    listen({.connections = 8, .bufferedBytes = 100 * 1024});
    Client first(server.serverPort());
    first.send(post(80 * 1024) + QByteArray(60 * 1024, 'a'));
    ASSERT_TRUE(watchUntil([&] { return server.bufferedBytes() >= 60 * 1024; }));

    Client second(server.serverPort());
    second.send(post(80 * 1024) + QByteArray(60 * 1024, 'b'));
    EXPECT_TRUE(second.waitForStatus(503));

    first.send(QByteArray(20 * 1024, 'a'));
    ASSERT_TRUE(watchUntil([&] { return !held.empty(); }));
    answer(held);
    EXPECT_TRUE(first.waitForStatus(200));
    EXPECT_LE(peakBuffered, 100 * 1024);
    EXPECT_EQ(server.bufferedBytes(), 0);
}

// Once a request is taken, whatever else the client sends is read and dropped, never kept.
TEST_F(HttpServerTest, InputAfterARequestIsDropped)
{
    listen({});
    Client client(server.serverPort());
    const QByteArray request = post(5) + "hello";
    const QByteArray junk(4 * 1024 * 1024, 'j');
    client.send(request + junk);
    ASSERT_TRUE(watchUntil([&] { return server.bytesReceived() == request.size() + junk.size(); }));
    ASSERT_EQ(held.size(), 1u);
    EXPECT_LE(peakBuffered, 64 * 1024);
    answer(held);
    EXPECT_TRUE(client.waitForStatus(200));
}

// Two Content-Length values that differ leave the body's end in doubt: refused with 400 before the handler
// sees the request. The same length said twice, or as a list, is one length.
TEST_F(HttpServerTest, ContentLengthsMustAgree)
{
    struct Case {
        const char* name;
        QByteArray headers;
        int status;
        QByteArray body; // what the handler got, when it got the request
    };
    const Case cases[] = {
        {"one", "Content-Length: 5\r\n", 200, "hello"},
        {"equal twice", "Content-Length: 5\r\ncontent-length: 5\r\n", 200, "hello"},
        {"equal in a list", "Content-Length: 5, 5\r\n", 200, "hello"},
        {"different twice", "Content-Length: 5\r\nContent-Length: 3\r\n", 400, {}},
        {"different twice, larger second", "Content-Length: 3\r\nContent-Length: 5\r\n", 400, {}},
        {"different in a list", "Content-Length: 5, 3\r\n", 400, {}},
        {"empty item in a list", "Content-Length: 5,\r\n", 400, {}},
        {"signed", "Content-Length: +5\r\n", 400, {}},
        {"not a number", "Content-Length: 5x\r\n", 400, {}},
    };
    std::vector<HttpRequest> seen;
    HttpServer recording([&](const HttpRequest& request, const Responder& r) {
        seen.push_back(request);
        r.respond({200, {}, "ok"});
    });
    ASSERT_TRUE(recording.listenOnLoopback());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        Client client(recording.serverPort());
        client.send("POST / HTTP/1.1\r\n" + c.headers + "\r\nhello");
        EXPECT_TRUE(client.waitForStatus(c.status)) << client.reply.toStdString();
        if (c.status == 200) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].body, c.body);
        } else {
            EXPECT_TRUE(seen.empty());
        }
    }
}
