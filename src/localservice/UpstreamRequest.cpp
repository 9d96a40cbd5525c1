#include "localservice/UpstreamRequest.h"

#include "platform/Text.h"
#include "state/Version.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace localservice {

namespace {

// A chunk-size line with its extensions, or one trailer line.
constexpr qsizetype MAX_LINE_BYTES = 4096;
// What Qt may hold of a reply before we read it: an oversized header block costs no more than this.
constexpr qint64 READ_BUFFER_BYTES = 256 * 1024;

bool named(QByteArrayView name, const char* wanted)
{
    return Text::equals(QString::fromLatin1(name), QString::fromLatin1(wanted));
}

// A decimal length of digits only, or -1.
qint64 decimal(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

void UpstreamReplyReader::fail(int code)
{
    if (m_state == State::Failed || m_state == State::Done)
        return;
    m_state = State::Failed;
    m_failure = code;
    m_head.clear();
    m_body.clear();
}

void UpstreamReplyReader::feed(QByteArrayView data)
{
    m_started = m_started || !data.isEmpty();
    while (!data.isEmpty() && (m_state == State::Header || m_state == State::Body)) {
        if (m_state == State::Body) {
            data = data.sliced(takeBody(data));
            continue;
        }
        // Only what the limit leaves is kept and searched: a header line of megabytes costs no more than one
        // within bounds.
        const qsizetype room = m_limits.headerBytes - m_headerBytes - m_head.size();
        const qsizetype taken = std::min(data.size(), std::max<qsizetype>(room, 0) + 1);
        m_head += data.first(taken);
        data = data.sliced(taken);
        // The blank line ends the block, with CR LF or bare LF line ends.
        const qsizetype from = std::max<qsizetype>(0, m_scanned - 2);
        qsizetype end = -1;
        for (qsizetype lf = m_head.indexOf('\n', from); lf >= 0; lf = m_head.indexOf('\n', lf + 1)) {
            if (lf >= 1 && m_head[lf - 1] == '\n') {
                end = lf + 1;
                break;
            }
            if (lf >= 2 && m_head[lf - 1] == '\r' && m_head[lf - 2] == '\n') {
                end = lf + 1;
                break;
            }
        }
        if (end < 0) {
            m_scanned = m_head.size();
            if (m_headerBytes + m_head.size() > m_limits.headerBytes)
                return fail(HeadersTooLarge);
            continue;
        }
        if (m_headerBytes + end > m_limits.headerBytes)
            return fail(HeadersTooLarge);
        const QByteArray block = m_head.left(end);
        const QByteArray rest = m_head.mid(end);
        m_head.clear();
        m_scanned = 0;
        m_headerBytes += block.size();
        takeHeaderBlock(block);
        // What followed the block goes round again, ahead of what is still to come.
        if (!rest.isEmpty()) {
            feed(rest);
            if (m_state != State::Header && m_state != State::Body)
                return;
        }
    }
}

void UpstreamReplyReader::takeHeaderBlock(QByteArrayView block)
{
    QList<QByteArrayView> lines;
    for (qsizetype start = 0; start < block.size();) {
        qsizetype lf = block.indexOf('\n', start);
        if (lf < 0)
            lf = block.size();
        QByteArrayView line = block.sliced(start, lf - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = lf + 1;
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The status line is "HTTP/1.x NNN reason".
    const QByteArrayView statusLine = lines.value(0);
    if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine[8] != ' ' ||
        (statusLine.size() > 12 && statusLine[12] != ' '))
        return fail(Malformed);
    const qint64 status = decimal(statusLine.sliced(9, 3));
    if (status < 100 || status == 101)
        return fail(Malformed);
    HttpHeaderList headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line[0] == ' ' || line[0] == '\t')
            return fail(Malformed);
        headers.append(line.first(colon).trimmed().toByteArray(), line.sliced(colon + 1).trimmed().toByteArray());
    }
    if (status < 200) {
        // An interim reply: the final one follows. A peer that never stops sending them is refused.
        if (++m_interim > m_limits.interimReplies)
            return fail(HeadersTooLarge);
        return;
    }
    m_status = int(status);
    m_headers = headers;
    m_state = State::Body;

    qint64 length = -1;
    bool chunked = false;
    bool transferCoded = false;
    for (const auto& [name, value] : headers) {
        if (named(name, "Transfer-Encoding")) {
            transferCoded = true;
            const QList<QByteArray> codings = value.split(',');
            chunked = Text::equals(QString::fromLatin1(codings.last().trimmed()), u"chunked"_s);
        } else if (named(name, "Content-Length")) {
            // Lengths that differ leave the body's end in doubt (RFC 9112, 6.3).
            for (const QByteArray& item : value.split(',')) {
                const qint64 one = decimal(item.trimmed());
                if (one < 0 || (length >= 0 && one != length))
                    return fail(Malformed);
                length = one;
            }
        }
    }
    if (m_status == 204 || m_status == 304) {
        m_framing = Framing::None;
    } else if (transferCoded) {
        m_framing = chunked ? Framing::Chunked : Framing::UntilClose;
    } else if (length >= 0) {
        if (length > m_limits.bodyBytes)
            return fail(BodyTooLarge);
        m_framing = Framing::Length;
        m_remaining = length;
        m_body.reserve(length);
    } else {
        m_framing = Framing::UntilClose;
    }
    if (m_framing == Framing::None || (m_framing == Framing::Length && m_remaining == 0))
        m_state = State::Done;
}

bool UpstreamReplyReader::appendBody(QByteArrayView data)
{
    if (m_body.size() + data.size() > m_limits.bodyBytes) {
        fail(BodyTooLarge);
        return false;
    }
    m_body += data;
    return true;
}

qsizetype UpstreamReplyReader::takeBody(QByteArrayView data)
{
    switch (m_framing) {
    case Framing::Length: {
        const qsizetype n = qsizetype(std::min<qint64>(m_remaining, data.size()));
        if (appendBody(data.first(n))) {
            m_remaining -= n;
            if (m_remaining == 0)
                m_state = State::Done;
        }
        return n;
    }
    case Framing::Chunked:
        return takeChunked(data);
    case Framing::UntilClose:
        appendBody(data);
        return data.size();
    case Framing::None:
        break;
    }
    m_state = State::Done;
    return data.size();
}

bool UpstreamReplyReader::takeLine(QByteArrayView data, qsizetype& used)
{
    const qsizetype lf = data.indexOf('\n', used);
    const qsizetype end = lf < 0 ? data.size() : lf;
    m_line += data.sliced(used, end - used);
    used = lf < 0 ? data.size() : lf + 1;
    if (m_line.size() > MAX_LINE_BYTES) {
        fail(Malformed);
        return false;
    }
    if (lf < 0)
        return false;
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    return true;
}

qsizetype UpstreamReplyReader::takeChunked(QByteArrayView data)
{
    qsizetype used = 0;
    while (used < data.size() && m_state == State::Body) {
        if (m_chunk == Chunk::Data) {
            const qsizetype n = qsizetype(std::min<qint64>(m_remaining, data.size() - used));
            if (!appendBody(data.sliced(used, n)))
                return data.size();
            used += n;
            m_remaining -= n;
            if (m_remaining == 0)
                m_chunk = Chunk::DataEnd;
            continue;
        }
        if (!takeLine(data, used))
            continue;
        const QByteArray line = std::exchange(m_line, {});
        if (m_chunk == Chunk::Size) {
            const qsizetype semicolon = line.indexOf(';');
            const QByteArray digits = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
            bool ok = false;
            const qint64 size = digits.size() <= 15 ? digits.toLongLong(&ok, 16) : -1;
            if (!ok || size < 0 || digits.startsWith('+') || digits.startsWith('-') || digits.contains('x') ||
                digits.contains('X'))
                return failAfter(Malformed, data.size());
            if (m_body.size() + size > m_limits.bodyBytes)
                return failAfter(BodyTooLarge, data.size());
            m_remaining = size;
            m_chunk = size == 0 ? Chunk::Trailers : Chunk::Data;
        } else if (m_chunk == Chunk::DataEnd) {
            if (!line.isEmpty())
                return failAfter(Malformed, data.size());
            m_chunk = Chunk::Size;
        } else {
            // Trailers are read and dropped, within what the header blocks may take.
            m_headerBytes += line.size() + 2;
            if (m_headerBytes > m_limits.headerBytes)
                return failAfter(HeadersTooLarge, data.size());
            if (line.isEmpty())
                m_state = State::Done;
        }
    }
    return used;
}

void UpstreamReplyReader::closed()
{
    if (m_state == State::Body && m_framing == Framing::UntilClose)
        m_state = State::Done;
    else
        fail(BrokeOff);
}

UpstreamRequest::UpstreamRequest(UpstreamReplyReader::Limits limits, QObject* parent)
    : QObject(parent), m_reader(limits)
{}

UpstreamRequest::~UpstreamRequest()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

void UpstreamRequest::post(const QString& url, const HttpHeaderList& headers, const QByteArray& body,
                           const QString& contentType)
{
    const std::optional<QUrl> address = Http::requestUrl(url, false);
    if (!address) {
        QMetaObject::invokeMethod(
            this, [this] { end(Http::ErrorHostNotFound); }, Qt::QueuedConnection);
        return;
    }
    const bool tls = address->scheme() == u"https"_s;
    QByteArray target = address->path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (address->hasQuery())
        target += '?' + address->query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = address->host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (address->port() >= 0)
        host += ':' + QByteArray::number(address->port());
    m_request = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: orvane-localservice/" +
                Version::Text.toUtf8() +
                "\r\nAccept: */*\r\nAccept-Language: en\r\nConnection: close\r\nContent-Type: " +
                Http::cleanHeaderValue(contentType.toLatin1()) +
                "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto& [name, value] : headers)
        m_request += Http::cleanHeaderValue(name) + ": " + Http::cleanHeaderValue(value) + "\r\n";
    m_request += "\r\n" + body;

    const quint16 port = quint16(address->port(tls ? 443 : 80));
    if (tls) {
        auto* socket = new QSslSocket(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(Http::extraTrustedCertificates());
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket->setSslConfiguration(configuration);
        m_socket = socket;
        connect(socket, &QSslSocket::encrypted, this, [this] { m_socket->write(m_request); });
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, [this] { m_socket->write(m_request); });
    }
    m_socket->setReadBufferSize(READ_BUFFER_BYTES);
    connect(m_socket, &QTcpSocket::readyRead, this, &UpstreamRequest::onReadable);
    connect(m_socket, &QTcpSocket::disconnected, this, &UpstreamRequest::onClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { onError(int(error)); });
    if (tls)
        static_cast<QSslSocket*>(m_socket.data())->connectToHostEncrypted(address->host(), port);
    else
        m_socket->connectToHost(address->host(), port);
}

void UpstreamRequest::onReadable()
{
    if (m_ended || !m_socket)
        return;
    // In pieces no larger than the read buffer, each checked before the next is read.
    while (m_socket && !m_ended && m_socket->bytesAvailable() > 0) {
        const QByteArray piece = m_socket->read(std::min(m_socket->bytesAvailable(), READ_BUFFER_BYTES));
        if (piece.isEmpty())
            break;
        m_reader.feed(piece);
        report();
    }
}

void UpstreamRequest::report()
{
    if (m_ended)
        return;
    if (m_reader.headerDone() && !m_headersSent) {
        m_headersSent = true;
        emit headersReceived(m_reader.status());
    }
    if (m_ended)
        return;
    emit progress();
    if (m_reader.state() == UpstreamReplyReader::State::Failed)
        return end(m_reader.failure());
    if (m_reader.state() == UpstreamReplyReader::State::Done)
        return end(0);
}

void UpstreamRequest::onClosed()
{
    if (m_ended)
        return;
    // Whatever is still buffered comes first.
    onReadable();
    if (m_ended)
        return;
    m_reader.closed();
    report();
}

void UpstreamRequest::onError(int socketError)
{
    if (m_ended)
        return;
    switch (QAbstractSocket::SocketError(socketError)) {
    case QAbstractSocket::RemoteHostClosedError:
        return onClosed();
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::SocketTimeoutError:
        return end(Http::ErrorUnreachable);
    case QAbstractSocket::HostNotFoundError:
        return end(Http::ErrorHostNotFound);
    default:
        return end(Http::OtherErrorBase + socketError);
    }
}

void UpstreamRequest::end(int code)
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    if (code == 0)
        emit finished(m_reader.status(), m_reader.body());
    else
        emit failed(code);
}

} // namespace localservice
