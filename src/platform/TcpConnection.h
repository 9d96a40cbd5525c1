#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

// One TCP connection at a time, for the program's own HTTP client. Every connect uses a fresh socket,
// started on the next turn of the event loop, so no event ever arrives inside the caller; no application
// proxy applies. When the connection ends, whatever the peer sent is delivered before the failure.
class TcpConnection : public QObject {
    Q_OBJECT
public:
    // Error codes of `failed`.
    static constexpr int ClosedByPeer = 102;    // the other side closed the connection
    static constexpr int Unreachable = -3162;   // refused, no route, unknown host, or timed out
    static constexpr int OtherErrorBase = 2000; // every other failure: this plus the socket's error number

    explicit TcpConnection(QObject* parent = nullptr);
    ~TcpConnection() override;

    // Drops any connection in progress (silently) and connects anew.
    void connectTo(const QString& host, quint16 port);
    void write(const QByteArray& data);
    // Closes at once; nothing more is reported for this connection.
    void abort();
    bool isConnected() const;

    // The most one dataReceived carries.
    static constexpr qint64 READ_PIECE = 256 * 1024;

signals:
    void connected();
    void dataReceived(const QByteArray& data);
    void bytesWritten();
    void failed(int code);

private:
    void drop();
    void deliverAvailable(QTcpSocket* socket);
    void onError(QTcpSocket* socket, int socketError);

    QTcpSocket* m_socket{};
    QByteArray m_readBuffer; // reused: a large download reads without an allocation per arrival
    quint64 m_generation{};
    bool m_reported{};
};
