#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <deque>

// A loopback server for the client's tests that speaks raw bytes: it records each request exactly as it
// came (header and Content-Length body) and answers with the next scripted reply, written in the pieces
// given, one per turn of the event loop.
class RawServer : public QObject {
public:
    struct Reply {
        QList<QByteArray> pieces;
        bool close = true;   // close once written; false keeps the connection open
        bool silent = false; // accept the request and say nothing
    };

    RawServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                auto* buffer = new QByteArray;
                connect(socket, &QObject::destroyed, this, [buffer] { delete buffer; });
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    if (const qsizetype whole = requestLength(*buffer); whole > 0) {
                        requests.append(buffer->first(whole));
                        buffer->remove(0, whole);
                        answer(socket);
                    }
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path); }
    void enqueue(Reply reply) { m_replies.push_back(std::move(reply)); }
    void enqueue(const QByteArray& whole, bool close = true) { enqueue(Reply{{whole}, close}); }

    QList<QByteArray> requests;
    int connections = 0;

private:
    // The length of the first whole request in the buffer, 0 while it is incomplete.
    static qsizetype requestLength(const QByteArray& buffer)
    {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return 0;
        qsizetype length = 0;
        for (const QByteArray& line : buffer.first(end).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        return buffer.size() >= end + 4 + length ? end + 4 + length : 0;
    }

    void answer(QTcpSocket* socket)
    {
        Reply reply =
            m_replies.empty() ? Reply{{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"}} : m_replies.front();
        if (!m_replies.empty())
            m_replies.pop_front();
        if (reply.silent)
            return;
        writePieces(socket, reply.pieces, reply.close);
    }

    void writePieces(QTcpSocket* socket, QList<QByteArray> pieces, bool close)
    {
        if (pieces.isEmpty()) {
            if (close)
                socket->disconnectFromHost();
            return;
        }
        socket->write(pieces.takeFirst());
        socket->flush();
        QTimer::singleShot(0, socket, [this, socket, pieces, close] { writePieces(socket, pieces, close); });
    }

    QTcpServer m_server;
    std::deque<Reply> m_replies;
};
