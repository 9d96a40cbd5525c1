// The TCP connection under the program's HTTP client.
#include "OrvaneTest.h"

#include "platform/TcpConnection.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::Literals::StringLiterals;

namespace {

// Collects every signal of one TcpConnection into a single byte string in the order they were
// emitted, so a test can compare the whole sequence at once, for example "connected;hello;failed
// 102;".
struct Events {
    explicit Events(TcpConnection& connection)
    {
        QObject::connect(&connection, &TcpConnection::connected, [this] { log += "connected;"; });
        QObject::connect(&connection, &TcpConnection::dataReceived,
                         [this](const QByteArray& data) { log += data + ';'; });
        QObject::connect(&connection, &TcpConnection::failed,
                         [this](int code) { log += "failed " + QByteArray::number(code) + ';'; });
    }
    QByteArray log;
};

} // namespace

using TcpConnectionTest = OrvaneTest;

// Nothing happens inside connectTo; what the peer sent before closing comes before the failure.
TEST_F(TcpConnectionTest, DeliversEverythingBeforeTheClose)
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, which serverPort() then reports.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        QTcpSocket* peer = server.nextPendingConnection();
        peer->write("hello");
        // The peer writes and then closes at once, so the data and the close come close together;
        // the test checks that the data still arrives before the failure.
        peer->disconnectFromHost();
    });
    TcpConnection connection;
    Events events(connection);
    connection.connectTo(u"127.0.0.1"_s, server.serverPort());
    // The log is still empty right after connectTo, so every signal comes later, from the event
    // loop.
    EXPECT_EQ(events.log, "");
    ASSERT_TRUE(waitUntil([&] { return events.log.contains("failed"); }));
    EXPECT_EQ(events.log, "connected;hello;failed 102;");
    // Running the remaining events and checking again shows that nothing follows the failure.
    drainEvents();
    EXPECT_EQ(events.log, "connected;hello;failed 102;");
}

// A large reply comes in pieces of a bounded size, whole and in order.
TEST_F(TcpConnectionTest, LargeRepliesComeInBoundedPieces)
{
    // The 17 extra bytes keep the size off any round multiple. The pattern changes with i / 4096,
    // so a piece that is lost, repeated or out of order would make the comparison fail.
    QByteArray sent(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < sent.size(); ++i)
        sent[i] = char(i * 7 + i / 4096);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [&server, &sent] {
        QTcpSocket* peer = server.nextPendingConnection();
        peer->write(sent);
        peer->disconnectFromHost();
    });
    TcpConnection connection;
    QByteArray received;
    qint64 largest = 0;
    bool closed = false;
    QObject::connect(&connection, &TcpConnection::dataReceived, [&](const QByteArray& data) {
        received += data;
        largest = std::max(largest, data.size());
    });
    QObject::connect(&connection, &TcpConnection::failed, [&](int) { closed = true; });
    connection.connectTo(u"127.0.0.1"_s, server.serverPort());
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
    EXPECT_LE(largest, TcpConnection::READ_PIECE);
}

TEST_F(TcpConnectionTest, RefusedAndAbortedConnections)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    // Closing the server leaves its port with no listener, so connecting to it is refused.
    server.close();
    TcpConnection connection;
    Events events(connection);
    connection.connectTo(u"127.0.0.1"_s, port);
    ASSERT_TRUE(waitUntil([&] { return events.log.contains("failed"); }));
    EXPECT_EQ(events.log, "failed -3162;");

    // An abort, or a new connect, silences the connection it replaces.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    events.log.clear();
    connection.connectTo(u"127.0.0.1"_s, server.serverPort());
    // The abort comes before the event loop runs, so nothing from this attempt is ever reported.
    connection.abort();
    drainEvents();
    EXPECT_EQ(events.log, "");
    connection.connectTo(u"127.0.0.1"_s, port);
    // The second connectTo replaces the attempt on the refused port, so only its "connected"
    // appears and no failure from the first attempt.
    connection.connectTo(u"127.0.0.1"_s, server.serverPort());
    ASSERT_TRUE(waitUntil([&] { return events.log.contains("connected"); }));
    drainEvents();
    EXPECT_EQ(events.log, "connected;");
}
