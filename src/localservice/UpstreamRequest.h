#pragma once

#include "platform/Http.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpSocket;

// A POST to an upstream service, read by our own bounded reader: what comes back is the peer's choice, so
// the header blocks and the body are checked against their limits as they arrive, and a reply past them
// ends at once, before it costs more than the limit's bytes.
namespace localservice {

// The reading half, without a socket: bytes in, one reply out. Interim 1xx replies are skipped; the body's
// end is found as RFC 9112 says (chunked, Content-Length, or the connection's end).
class UpstreamReplyReader {
public:
    struct Limits {
        qsizetype headerBytes{64 * 1024}; // every header block together, the interim ones included
        int interimReplies{8};            // 1xx replies before the final one
        qint64 bodyBytes{16 * 1024 * 1024};
    };
    enum class State { Header, Body, Done, Failed };
    // Why a reply failed, as the error codes the service's messages know.
    static constexpr int HeadersTooLarge = Http::ErrorHeadersTooLarge; // also: too many interim replies
    static constexpr int BodyTooLarge = Http::ErrorReplyTooLarge;
    static constexpr int BrokeOff = Http::ErrorUnreachable;      // closed before the reply was whole
    static constexpr int Malformed = Http::OtherErrorBase + 399; // Qt calls this a protocol failure

    explicit UpstreamReplyReader(Limits limits) : m_limits(limits) {}

    void feed(QByteArrayView data);
    // The connection ended: a body that runs to the end is whole, anything else broke off.
    void closed();

    State state() const { return m_state; }
    // Some of the reply has arrived, the start of its header block at least.
    bool started() const { return m_started; }
    bool headerDone() const { return m_state == State::Body || m_state == State::Done; }
    int failure() const { return m_failure; }
    int status() const { return m_status; }
    const HttpHeaderList& headers() const { return m_headers; }
    const QByteArray& body() const { return m_body; }

private:
    enum class Framing { None, Length, Chunked, UntilClose };
    enum class Chunk { Size, Data, DataEnd, Trailers };
    void fail(int code);
    qsizetype failAfter(int code, qsizetype used)
    {
        fail(code);
        return used;
    }
    // Consumes a whole header block (`block`, its blank line included).
    void takeHeaderBlock(QByteArrayView block);
    qsizetype takeBody(QByteArrayView data);
    qsizetype takeChunked(QByteArrayView data);
    bool appendBody(QByteArrayView data);
    // One line of chunked framing into m_line; true once its LF has come.
    bool takeLine(QByteArrayView data, qsizetype& used);

    Limits m_limits;
    State m_state{State::Header};
    bool m_started{false};
    int m_failure{0};
    QByteArray m_head;      // the header block being read
    qsizetype m_scanned{0}; // how much of m_head has been searched for the blank line
    qsizetype m_headerBytes{0};
    int m_interim{0};
    int m_status{0};
    HttpHeaderList m_headers;
    Framing m_framing{Framing::None};
    qint64 m_remaining{0};
    Chunk m_chunk{Chunk::Size};
    QByteArray m_line;
    QByteArray m_body;
};

// One POST on a connection of its own ("Connection: close"), over TLS for https (verified, as every
// request of the program). Ends in exactly one `finished` or `failed`; deleting it drops the connection.
class UpstreamRequest : public QObject {
    Q_OBJECT
public:
    explicit UpstreamRequest(UpstreamReplyReader::Limits limits, QObject* parent = nullptr);
    ~UpstreamRequest() override;

    // `headers`: extra request headers, values cleaned by Http::cleanHeaderValue.
    void post(const QString& url, const HttpHeaderList& headers, const QByteArray& body, const QString& contentType);
    // The peer has sent something of its reply: a failure now is the reply's, not the connection's.
    bool answerStarted() const { return m_reader.started(); }

signals:
    void headersReceived(int status);
    // Bytes of the reply arrived.
    void progress();
    void finished(int status, const QByteArray& body);
    // Http::ErrorUnreachable (refused, or closed before a whole reply), Http::ErrorHostNotFound, the reader's
    // codes, or Http::OtherErrorBase plus the socket's error number.
    void failed(int code);

private:
    void onReadable();
    void onClosed();
    void onError(int socketError);
    void end(int code);
    void report();

    UpstreamReplyReader m_reader;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_request;
    bool m_headersSent{false};
    bool m_ended{false};
};

} // namespace localservice
