#pragma once

#include "platform/Http.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

class QNetworkReply;
class QTimer;

// What a GET with a time-out brought back.
struct TimedGetResult {
    int status{0};    // 0 when no status line arrived
    QByteArray body;  // whatever arrived, also when the transfer failed or timed out
    int errorCode{0}; // 0 when the whole page arrived; else a code of Http::errorCode (102 for a time-out)

    bool isComplete() const { return errorCode == 0 && status > 0; }
};

// One HTTP request over the program's shared network access, raising the socket events the request classes
// handle. A new instance per request; it never deletes itself.
//
// Fixed behaviour: redirects are not followed (a 3xx is a page), HTTP/2 is off, "Accept: */*" and
// "Accept-Language: en" are sent, no cookies or cache, the address's own port is used (else 80 for http and
// 443 for https), https is always verified TLS and is never sent as plain http.
//
//     auto* socket = new HttpRequestSocket(parent);
//     socket->setRequestHeader(u"API-Key"_s, key);
//     socket->setPostContent(body, u"application/json"_s);
//     connect(socket, &HttpRequestSocket::pageReceived, ...);
//     socket->post(address);
class HttpRequestSocket : public QObject {
    Q_OBJECT
public:
    explicit HttpRequestSocket(QObject* parent = nullptr);
    ~HttpRequestSocket() override;

    // TLS for every address: an http:// address is fetched at its https:// form, port kept.
    void setSecure(bool secure) { m_secure = secure; }
    bool isSecure() const { return m_secure; }

    // Sets or replaces (name compared without regard to case) a request header; the value is cleaned by
    // Http::cleanHeaderValue. A QString value is sent as UTF-8.
    void setRequestHeader(const QString& name, const QByteArray& value);
    void setRequestHeader(const QString& name, const QString& value);
    // Each header as by setRequestHeader, in order.
    void setRequestHeaders(const HttpHeaderList& headers);
    const HttpHeaderList& requestHeaders() const { return m_headers; }
    void clearRequestHeaders() { m_headers.clear(); }

    void setPostContent(const QByteArray& content, const QString& contentType);
    const QByteArray& postContent() const { return m_postContent; }
    const QString& postContentType() const { return m_contentType; }

    // An asynchronous request ends, after none or more of the other events, in exactly one pageReceived or
    // error. Starting another request on the same instance drops the one in flight without an event.
    void post(const QString& address);
    void get(const QString& address);
    // Asynchronous requests have no time-out unless one is set here: the time without progress after which
    // the transfer ends as error 102 (the wait for the headers counts as no progress). Zero: none.
    void setInactivityTimeout(std::chrono::milliseconds timeout) { m_inactivityTimeout = timeout; }
    // The time after which an asynchronous request ends as error 102 however it goes. Zero: none.
    void setDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

    // What a reply may bring: a body or headers (status line included) above these end the request as
    // Http::ErrorReplyTooLarge or Http::ErrorHeadersTooLarge, for both kinds of request. A body announced
    // larger than allowed is refused before any of it is read.
    static constexpr qint64 DefaultMaxBodyBytes = 64 * 1024;
    // What Qt keeps of a reply before the program reads it; a step of the program is never handed more.
    static constexpr qint64 ReadBufferBytes = 1024 * 1024;
    static constexpr qint64 DefaultMaxHeaderBytes = 64 * 1024;
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }
    void setMaxHeaderBytes(qint64 bytes) { m_maxHeaderBytes = bytes; }
    qint64 maxBodyBytes() const { return m_maxBodyBytes; }

    // A GET that raises none of the events: `done` gets whatever arrived once the page is complete, the
    // transfer failed, or `timeout` passed without progress (error 102), and at the latest after four times
    // `timeout`. It is called on the event loop, and not at all when `context` is gone by then. The request
    // headers, the secure flag and the size limits apply.
    using TimedGetDone = std::function<void(const TimedGetResult&)>;
    void getWithTimeout(const QString& address, std::chrono::milliseconds timeout, QObject* context, TimedGetDone done);

    // Test-only: every request still in flight anywhere in the program ends without an event, so none
    // answers into the next test or outlives the process.
    static void abandonAllRequestsForTests();

    // The address text of the request in flight (or of the last one), as the caller gave it.
    const QString& address() const { return m_address; }
    bool isBusy() const { return !m_reply.isNull() || m_pendingError; }

signals:
    void connected();
    void sendProgress(qint64 bytesSent, qint64 bytesTotal);
    void headersReceived(const HttpHeaderList& headers, int status);
    // bytesTotal is -1 when the server did not say.
    void receiveProgress(qint64 bytesReceived, qint64 bytesTotal, const QByteArray& newData);
    void pageReceived(const QString& address, int status, const HttpHeaderList& headers, const QByteArray& body);
    void error(int code);

private:
    enum class Method { Get, Post };
    void start(Method method, const QString& address);
    void dropReply();
    bool emitConnected();
    bool emitHeaders(const QNetworkReply& reply);
    void onReadyRead();
    void onFinished();
    // Ends the request in flight as an error.
    void fail(int code);

    bool m_secure{false};
    HttpHeaderList m_headers;
    QByteArray m_postContent;
    QString m_contentType;
    std::chrono::milliseconds m_inactivityTimeout{0};
    std::chrono::milliseconds m_deadline{0};
    qint64 m_maxBodyBytes{DefaultMaxBodyBytes};
    qint64 m_maxHeaderBytes{DefaultMaxHeaderBytes};
    QTimer* m_deadlineTimer{};

    QString m_address;
    QPointer<QNetworkReply> m_reply;
    quint64 m_generation{0};
    bool m_pendingError{false};
    bool m_connectedSent{false};
    bool m_headersSent{false};
    int m_status{0};
    HttpHeaderList m_replyHeaders;
    QByteArray m_body;
};
