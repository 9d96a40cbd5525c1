/*
 * Serves each loopback connection one scripted misbehaviour. accept() wraps every socket in a
 * Client shared by its signal handlers, readRequest() collects bytes until the headers and any
 * announced body are in, and play() answers according to m_script.act. Long replies go through
 * pump(), driven by bytesWritten, while Drip uses a per-client timer. Every request read is kept
 * in m_requests and every byte written is added to m_sent.
 */
#include "HostileServer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

namespace {
// Written whenever the client has taken the last piece.
constexpr qint64 PIECE = 64 * 1024;
} // namespace

// Per-connection state, held by shared_ptr in the socket's handlers, so it lives as long as the
// socket's connections do.
struct HostileServer::Client {
    // Becomes null once the socket is deleted; the drip handler and pump() check it before
    // writing.
    QPointer<QTcpSocket> socket;
    QByteArray received;
    // Set once a full request is in; later bytes are still appended but no longer parsed.
    bool playing{false};
    // For Raw, bytes of body still to send; for HugeHeaders, -1 once the closing body has been
    // written.
    qint64 remaining{0}; // of the endless body or the header lines
    QTimer drip;
    int drips{0};
};

HostileServer::HostileServer(Script script) : m_script(std::move(script))
{
    connect(&m_server, &QTcpServer::newConnection, this, &HostileServer::accept);
    // Port 0 lets the system choose a free port, which url() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

HostileServer::~HostileServer() = default;

QString HostileServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_server.serverPort()) + path;
}

void HostileServer::accept()
{
    // Loops because one signal can cover several pending connections.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Parented so sockets still open go with the server.
        socket->setParent(this);
        auto client = std::make_shared<Client>();
        client->socket = socket;
        connect(socket, &QTcpSocket::readyRead, socket, [this, client] { readRequest(*client); });
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, client] { pump(*client); });
        connect(&client->drip, &QTimer::timeout, socket, [this, client] {
            if (client->socket && client->drips++ < m_script.drips) {
                m_sent += client->socket->write("x");
            } else {
                client->drip.stop();
            }
        });
        // Also raised while the socket is being destroyed: touch nothing of it here.
        connect(socket, &QTcpSocket::disconnected, socket, [client] { client->drip.stop(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HostileServer::readRequest(Client& client)
{
    client.received += client.socket->readAll();
    if (client.playing)
        return;
    const qsizetype end = client.received.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    qsizetype length = 0;
    // mid(15) skips the 15 characters of "content-length:", so "Content-Length: 12" gives 12, and
    // the request is complete once 4 + 12 bytes follow the header end.
    for (const QByteArray& line : client.received.left(end).split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    if (client.received.size() < end + 4 + length)
        return;
    m_requests.append(client.received);
    client.playing = true;
    play(client);
}

void HostileServer::play(Client& client)
{
    QTcpSocket& socket = *client.socket;
    const QByteArray status = "HTTP/1.1 " + QByteArray::number(m_script.status) + " Status\r\n";
    auto send = [this, &socket](const QByteArray& bytes) { m_sent += socket.write(bytes); };
    switch (m_script.act) {
    case Act::Body:
        send(status +
             (m_script.announce ? "Content-Length: " + QByteArray::number(m_script.body.size()) + "\r\n"
                                : QByteArray()) +
             "Connection: close\r\n\r\n" + m_script.body);
        // Qt closes only after the buffered reply has been written.
        socket.disconnectFromHost();
        return;
    case Act::EndlessBody:
        send(status +
             (m_script.announce ? "Content-Length: " + QByteArray::number(m_script.bytes) + "\r\n" : QByteArray()) +
             "Connection: close\r\n\r\n");
        client.remaining = m_script.bytes;
        // The headers were just buffered, so this call normally returns at once and the first
        // piece follows the next bytesWritten.
        return pump(client);
    case Act::HugeHeaders:
        send(status);
        client.remaining = m_script.bytes;
        return pump(client);
    case Act::Drip:
        send(status + "Content-Length: 65536\r\nConnection: close\r\n\r\n");
        client.drip.start(m_script.intervalMs);
        return;
    case Act::Silence:
        return;
    case Act::Raw:
        client.remaining = m_script.body.size();
        return pump(client);
    }
}

// The next piece of a long reply, once the client has taken the one before.
void HostileServer::pump(Client& client)
{
    QTcpSocket* socket = client.socket;
    // One piece in flight at a time: nothing is written while earlier bytes wait in the buffer, or
    // once the connection is no longer open.
    if (!socket || !client.playing || socket->bytesToWrite() > 0 || socket->state() != QAbstractSocket::ConnectedState)
        return;
    const bool headers = m_script.act == Act::HugeHeaders;
    if (m_script.act == Act::Raw) {
        if (client.remaining <= 0)
            return socket->disconnectFromHost();
        const qint64 n = std::min(PIECE, client.remaining);
        // The offset is what has been sent: a 100,000-byte body goes as 65,536 bytes from 0, then
        // 34,464 from 65,536.
        m_sent += socket->write(m_script.body.sliced(m_script.body.size() - client.remaining, n));
        client.remaining -= n;
        return;
    }
    if (m_script.act != Act::EndlessBody && !headers)
        return;
    if (client.remaining <= 0) {
        if (headers && client.remaining == 0) {
            // Marks the closing body as written, so the next call only disconnects instead of
            // writing it again.
            client.remaining = -1;
            m_sent += socket->write("Content-Length: 2\r\nConnection: close\r\n\r\nok");
        }
        socket->disconnectFromHost();
        return;
    }
    const qint64 n = std::min(PIECE, client.remaining);
    client.remaining -= n;
    if (headers) {
        // Lines of 1 KB, each a header of its own.
        QByteArray lines;
        for (qint64 left = n; left > 0; left -= 1024)
            lines += "X-Filler: " + QByteArray(std::max<qint64>(1, std::min<qint64>(left, 1024) - 12), 'h') + "\r\n";
        m_sent += socket->write(lines);
    } else {
        m_sent += socket->write(QByteArray(n, 'x'));
    }
}
