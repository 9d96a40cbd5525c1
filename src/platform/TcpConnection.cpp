#include "platform/TcpConnection.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>

namespace {

int errorCode(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        return TcpConnection::ClosedByPeer;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketTimeoutError:
        return TcpConnection::Unreachable;
    default:
        return TcpConnection::OtherErrorBase + static_cast<int>(error);
    }
}

} // namespace

TcpConnection::TcpConnection(QObject* parent) : QObject(parent) {}

TcpConnection::~TcpConnection() { drop(); }

void TcpConnection::drop()
{
    ++m_generation;
    if (!m_socket)
        return;
    QTcpSocket* socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void TcpConnection::connectTo(const QString& host, quint16 port)
{
    drop();
    m_reported = false;
    auto* socket = new QTcpSocket(this);
    socket->setProxy(QNetworkProxy::NoProxy);
    // What the program has not taken yet stays with the peer, not in memory here.
    socket->setReadBufferSize(1 << 20);
    m_socket = socket;
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        if (socket == m_socket)
            emit connected();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (socket == m_socket)
            deliverAvailable(socket);
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
        if (socket == m_socket)
            emit bytesWritten();
    });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket](QAbstractSocket::SocketError error) { onError(socket, static_cast<int>(error)); });
    // A close without an error report still ends the connection as closed by the peer.
    connect(socket, &QTcpSocket::disconnected, this,
            [this, socket] { onError(socket, static_cast<int>(QAbstractSocket::RemoteHostClosedError)); });
    // With a numeric address Qt may connect (or fail) inside connectToHost: start it on the next turn.
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, socket, generation, host, port] {
            if (generation == m_generation && socket == m_socket)
                socket->connectToHost(host, port);
        },
        Qt::QueuedConnection);
}

void TcpConnection::deliverAvailable(QTcpSocket* socket)
{
    const QPointer<TcpConnection> self(this);
    const quint64 generation = m_generation;
    // Pieces of a bounded size, each read into the same buffer: a large download costs no allocation (and no
    // fresh pages) per piece.
    while (socket->bytesAvailable() > 0) {
        m_readBuffer.reserve(READ_PIECE);
        m_readBuffer.resize(READ_PIECE);
        const qint64 read = socket->read(m_readBuffer.data(), READ_PIECE);
        if (read <= 0)
            return;
        m_readBuffer.resize(read);
        {
            // Shared while the receivers run: what they are handed stays valid even if one drops this
            // connection meanwhile. Released before the next piece, so the buffer is not copied.
            const QByteArray data = m_readBuffer;
            emit dataReceived(data);
        }
        if (!self || generation != m_generation || socket != m_socket)
            return;
    }
}

void TcpConnection::onError(QTcpSocket* socket, int socketError)
{
    if (socket != m_socket || m_reported)
        return;
    // What the peer sent before closing comes first.
    const quint64 generation = m_generation;
    if (socket->bytesAvailable() > 0) {
        QPointer<TcpConnection> self(this);
        deliverAvailable(socket);
        if (!self || generation != m_generation)
            return;
    }
    m_reported = true;
    const int code = errorCode(static_cast<QAbstractSocket::SocketError>(socketError));
    drop();
    emit failed(code);
}

void TcpConnection::write(const QByteArray& data)
{
    if (m_socket)
        m_socket->write(data);
}

void TcpConnection::abort() { drop(); }

bool TcpConnection::isConnected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }
