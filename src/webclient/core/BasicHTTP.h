#pragma once

#include "service/core/TestRequests.h"
#include "state/RequestKind.h"
#include "webclient/core/HTTPCookie.h"
#include "webclient/core/HTTPHeaders.h"
#include "webclient/core/HttpUrl.h"
#include "webclient/core/RequestSettings.h"
#include "webclient/core/ResponseReader.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFile;
class QTimer;
class TcpConnection;
namespace RequestFraming {
struct Request;
}

// The program's own HTTP/1.1 client: one request at a time on a fresh TCP connection, the body kept in
// memory or streamed into a file, everything reported through its events. The kind of request
// (Globals.RequestType) is taken when a request starts; the request's shape and its handlers use that copy.
// Each request ends in exactly one way: a result (PageReceived, FileReceived, or GotHeaders for a
// header-only request), an error followed by Cancelled, or Stop.
class BasicHTTP : public QObject {
    Q_OBJECT
public:
    explicit BasicHTTP(QObject* parent = nullptr);
    ~BasicHTTP() override;

    // --- State of the request (names as the rest of the program knows them).
    QByteArray Buffer;     // body bytes not yet written out; in memory mode the whole body so far
    qint64 BufferSize = 0; // file mode writes once this many bytes are buffered
    qint64 Size = 0;       // the announced body length, 0 when unknown
    QString Type;          // the reply's content type without parameters
    QByteArray Client;     // User-Agent
    QString Command;       // "GET", "POST", "HEAD", …
    bool Connected = false;
    bool HeaderReceived = false;
    bool IsChunked = false;
    QByteArray EndLine;
    // Where the reply's body goes.
    enum class BodyMode {
        Memory,    // kept in Buffer
        File,      // written into File
        ByContent, // Grab: text (or no type) in memory, anything else into File
    };
    BodyMode Mode = BodyMode::Memory;
    HTTPHeaders Extras; // extra headers of the GET and usage-alert requests
    QString File;       // the download target in file mode
    QByteArray FormData;
    QString FormContentType;
    bool SendFormAfter = false;
    QString OriginalURL;
    QByteArray User, Pass;
    QByteArray Path;
    QByteArray ProxyAddress;
    int ProxyPort = 0;
    QByteArray ProxyUser, ProxyPass;
    QByteArray ServerAddress;
    QByteArray ServerPath;
    int ServerPort = 0;
    QByteArray CookieDomain, CookiePath;
    bool ViaGrab = false;
    bool RememberSettings = false;
    qint64 ResumeSize = 0;
    // The kind of the request in flight, copied from Globals.RequestType when it started.
    RequestKind Kind{RequestKind::None};
    // The endpoint test's stage that sent the request in flight; none for the user's own requests.
    testrequests::Tag TestTag;
    // The request went without the user's API key, which may not cross the network in clear.
    bool KeyWithheld = false;
    // The request was ended by one of the time-outs below (its TCPError is the same as for a refused connection).
    bool TimedOut = false;

    // Limits: a reply body (memory or file), the time without any progress, and the whole request's time
    // from its start to its end (redirects included), so that a server dripping a byte at a time can't keep
    // the client busy for the rest of the run. Either time-out ends the request as TCPError -3162.
    qint64 MaxBodySize = 64LL * 1024 * 1024;
    int InactivityTimeoutMs = 120 * 1000;
    int DeadlineMs = 10 * 60 * 1000;
    static constexpr int MaxRedirects = 10;

    // Events whose owner answers. Unset counts as false.
    std::function<bool(const QString& url)> HandleRedirection;
    std::function<bool(QString& user, QString& pass)> NeedAuthorization;
    // What the owner's windows give a request when its connection is up.
    webclient::WindowInputs FromWindows;

    // --- Starting and ending requests.
    void Get(const QString& url);
    void Init();
    void Cancel();
    void Stop();
    void Redirect(const QString& url);
    // Extras.
    void SetForm(const QStringList& names, const QStringList& values, bool sendAfter);
    void SetFormDirectly(const QString& contentType, const QByteArray& text, bool sendAfter);
    void ClearForm();
    void SetClient(const QString& name, double version);
    void GetHeaders(const QString& url);
    void SetProxy(const QByteArray& address, int port, const QByteArray& user, const QByteArray& pass);
    void ClearProxy();
    void Authorize(const QString& user, const QString& pass);
    static QByteArray Base64(const QByteArray& text);
    void Download(const QString& url, const QString& file);
    void Grab(const QString& url, const QString& file);
    void Resume(const QString& url, const QString& file);
    // The body bytes received so far, written and buffered.
    qint64 FileSize() const;
    // Whether a request is in flight.
    bool isBusy() const { return m_active; }
    // The PNG signature check of a downloaded image: 8 bytes, the first 137, then "PNG".
    static bool LooksLikePng(const QString& path);

signals:
    void Cancelled();
    void DataProgress(double received, double total, double chunk);
    void FileReceived(const QString& contentType, const QString& file, bool viaGrab);
    void GotHeaders(int status, const HTTPHeaders& headers, bool interim, bool headDone);
    void OperationError(const QString& message, bool flag);
    void PageReceived(const QString& contentType, const QByteArray& content, bool viaGrab);
    void ProgressChange(const QString& text);
    void ProtocolError(int status, const HTTPHeaders& headers, const QString& content, const QString& url);
    void TCPError(int code);
    void FileUpdated(const QString& file, bool final);
    void SockConnected();
    void CookieReceived(const HTTPCookie& cookie, bool expired);
    void AddCookies();
    void BadRedirection(const QString& url);

private:
    bool ParseURL(const QString& address);
    // The common start of every request: a request in flight is dropped (its partial image file too), the
    // kind is taken, the address parsed and the state reset. False after "Bad URL!".
    bool begin(const QString& url);
    void startConnection(const QString& progress);
    // Download (BodyMode::File) and Grab (BodyMode::ByContent): the body goes into a fresh file.
    void startIntoFile(const QString& url, const QString& file, BodyMode mode);
    void prepareImageFile();
    void endConnection();
    void abandon();
    // Ends the request as failed: closes everything, reports, then Cancelled.
    void fail(const std::function<void()>& report);
    void onConnected();
    void SendRequest();
    void onData(const QByteArray& data);
    void onSocketFailed(int code);
    void onTimeout();
    void touch();
    // The reply's header, in its steps. Each step is false once this reply is done with: the request failed,
    // ended, or another took its place.
    bool onHeader(int status, const HTTPHeaders& headers);
    // Only 1xx to 3xx (101 aside) and 401 go on; any other status ends the request as a protocol error.
    bool acceptStatus(int status, const HTTPHeaders& headers);
    void takeBodyLength();
    // Type, length, cookies and an authorization challenge; the redirection target into `location`.
    bool readFields(int status, const HTTPHeaders& headers, QByteArray& location);
    // The owner may answer a challenge with a user and password; a new request then replaces this one.
    bool answerChallenge();
    // The headers go to the owner; a HEAD or OPTIONS request ends with them.
    bool reportHeaders(int status, const HTTPHeaders& headers);
    // A redirection the owner doesn't take over is followed here, over plain HTTP only, within MaxRedirects.
    bool followLocation(const QByteArray& location);
    // Where the body goes: a resumed download needs a partial reply, and Grab picks file or memory by the
    // content type.
    bool prepareBody(int status, const HTTPHeaders& headers);
    void onReaderFailed(ResponseReader::Failure failure);
    void AddToFile(QByteArrayView data);
    bool writeOut();
    void FinishFile();
    bool openStream(bool append);
    void closeStream();

    std::unique_ptr<TcpConnection> m_socket;
    std::unique_ptr<QTimer> m_inactivity; // restarted by every sign of progress
    std::unique_ptr<QTimer> m_deadline;
    std::unique_ptr<QFile> m_stream; // the open write stream in file mode
    ResponseReader m_reader;
    HttpUrl::Parts m_url;
    bool m_active = false;
    quint64 m_generation = 0;
    int m_redirects = 0;
    QByteArray m_origin;  // host and port the request was first made to
    qint64 m_written = 0; // body bytes written to the file by this request
    bool m_credentialsAllowed = true;
    bool m_imageFile = false; // the file is the image download this request prepared
};
