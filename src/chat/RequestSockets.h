#pragma once

#include "platform/HttpRequestSocket.h"
#include "chat/core/RequestBody.h"
#include "service/core/TestRequests.h"
#include "state/RequestKind.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

#include <utility>

// The program's request classes for the maker's services and the user's chat service: MyHTTPSocket (plain
// HTTP unless the address says https) and HTTPSSocket (always TLS). One new object per request, made with
// the application as parent; it deletes itself once its page or error has been handled.
//
// Each object keeps the request kind it was started as (a copy of Globals.RequestType) and, during the
// debug tools' endpoint test, the stage it belongs to. Its handlers go by those copies, so two requests in
// flight never take each other's replies; Globals.RequestType is still set and cleared where the program
// has always done so.
class RequestSocket : public HttpRequestSocket {
    Q_OBJECT
public:
    // Posts the chat request: the body of the message list, with the proxy's or the standard headers; of the
    // conversation as it stands now, or as a Send took it. Its answer goes to the conversation it was made in.
    void Post();
    void Post(const chat::ChatSend& send);
    // A GET of the address as given; the caller has set Globals.RequestType.
    void GetURL(const QString& url);
    // Posts the image request for the image window's prompt and size.
    void GenerateImage();

    bool isTls() const { return m_tls; }
    RequestKind kind() const { return m_kind; }
    const testrequests::Tag& testTag() const { return m_testTag; }
    // Copies the request kind from the shared state and takes the endpoint test's mark when the test sent
    // it; every start does this.
    void rememberRequest();
    // Whether a request of another kind than `kind` is in flight: sent and not yet answered, or its answer
    // being handled.
    static bool otherRequestInFlight(RequestKind kind);

    void Event_Connected();
    void Event_ReceiveProgress(qint64 received, qint64 total, const QByteArray& newData);
    void Event_HeadersReceived(const HttpHeaderList& headers, int status);
    void Event_Error(int code);
    void Event_PageReceived(const QString& address, int status, const HttpHeaderList& headers, const QByteArray& body);

    ~RequestSocket() override;

protected:
    RequestSocket(bool tls, QObject* parent);

private:
    void dispatch(const QByteArray& body);
    bool answersCurrentConversation() const;
    void showProgress();
    bool outlivedItsTest() const;

    bool m_tls{false};
    bool m_handlingReply{false};
    RequestKind m_kind{RequestKind::None};
    testrequests::Tag m_testTag;
    chat::ChatSend m_send;        // a chat's: what it was built from, and its conversation
    bool m_gotServerUsage{false}; // the reply's headers reported its usage
};

class MyHTTPSocket final : public RequestSocket {
public:
    explicit MyHTTPSocket(QObject* parent = nullptr) : RequestSocket(false, parent) {}
};

class HTTPSSocket final : public RequestSocket {
public:
    explicit HTTPSSocket(QObject* parent = nullptr) : RequestSocket(true, parent) {}
};

namespace chat {

// Whether the next chat goes over TLS: when the probe has found TLS usable (during the endpoint test only
// at its "https" stage), and always when an API key would otherwise cross the network in clear text to the
// maker's proxy.
bool chatUsesTls();
// The chat address: the user's own (5 characters or more) as typed, else the maker's proxy, in its https
// form over TLS.
QString chatAddress(bool tls);
// The chat's request headers in the order they are set: the proxy's set, or the standard set when Force
// standard POST is on. Reads Globals.CurrentAiModel, so Post sets that first. The proxy's "Current-Prompt" is
// `currentPrompt`: by default Globals.CurrentPrompt.
HttpHeaderList chatRequestHeaders();
HttpHeaderList chatRequestHeaders(const QString& currentPrompt);

// What a request of a kind may take. The chat and the image may bring 16 MB and wait as long as the
// service needs; the background requests (notice file, date, usage alert, remote token, and any kind not
// named) bring small texts and end after 30 s without a byte, or after two minutes in all.
struct RequestLimits {
    qint64 maxBodyBytes;
    std::chrono::milliseconds inactivity; // zero: none
    std::chrono::milliseconds deadline;   // zero: none
};
RequestLimits requestLimits(RequestKind kind);

// Test seam: the background requests' time-outs while it lives; the previous ones come back after.
class ScopedBackgroundTimeouts {
public:
    ScopedBackgroundTimeouts(std::chrono::milliseconds inactivity, std::chrono::milliseconds deadline);
    ~ScopedBackgroundTimeouts();
    ScopedBackgroundTimeouts(const ScopedBackgroundTimeouts&) = delete;
    ScopedBackgroundTimeouts& operator=(const ScopedBackgroundTimeouts&) = delete;

private:
    std::pair<std::chrono::milliseconds, std::chrono::milliseconds> m_previous;
};

} // namespace chat
