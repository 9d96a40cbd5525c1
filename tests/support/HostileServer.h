#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTimer>

// A loopback server that misbehaves on purpose, for tests of what the program does with a hostile peer.
// Every connection reads the request (its headers and announced body), then plays the one act it was
// given. Large replies are written only as fast as the client takes them, and every act ends by itself:
// sizes are finite and a drip stops after `drips` bytes or when the client goes.
//
//     HostileServer server({.act = HostileServer::Act::Drip, .intervalMs = 20});
//     socket.get(server.url("/updates/orvane-remote.txt"));
class HostileServer : public QObject {
public:
    enum class Act {
        Body,        // the status with `body`, announced unless `announce` is false (then closed after it)
        EndlessBody, // the status and `bytes` of body ('x'), announced unless `announce` is false
        HugeHeaders, // a status line and then `bytes` of header lines, then a short body
        Drip,        // a status line and headers announcing 64 KB, then one body byte every `intervalMs`
        Silence,     // says nothing, keeps the connection open
        Raw,         // `body` as it is, status line and headers included, then closed
    };
    struct Script {
        Act act{Act::Body};
        int status{200};
        QByteArray body{};
        qint64 bytes{0};
        bool announce{true};
        int intervalMs{20};
        int drips{100000};
    };

    explicit HostileServer(Script script);
    ~HostileServer() override;

    QString url(const QString& path = QStringLiteral("/")) const;
    // The requests read so far, headers and body as they came.
    const QList<QByteArray>& requests() const { return m_requests; }
    // Bytes written to clients so far (the kernel may still hold some of them).
    qint64 bytesSent() const { return m_sent; }

private:
    struct Client;
    void accept();
    void readRequest(Client& client);
    void play(Client& client);
    void pump(Client& client);

    Script m_script;
    QTcpServer m_server;
    QList<QByteArray> m_requests;
    qint64 m_sent{0};
};
