#pragma once

#include "chat/core/RequestBody.h"
#include "platform/CoopThread.h"
#include "platform/widgets/Window.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>

#include <functional>
#include <utility>
#include <vector>

class BasicHTTP;
class HTTPHeaders;
class EventLabel;
class HttpHeaderList;
class HttpRequestSocket;
class QMouseEvent;
class ModeTimer;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

// The prompt field. Qt text fields take Ctrl+V (and drops, and the middle-button paste) themselves,
// so every paste is noticed here, before the text changes, as well as by the menu's Paste.
class ChatPromptField : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // Called before a paste lands in the field.
    std::function<void()> onPaste;
    // True when the key was handled and the field must not process it.
    std::function<bool(QKeyEvent*)> onKeyDown;

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The chat window: transcript, prompt, Send, and the buttons that open every other window.
class MainWin : public Window<MainWin> {
    Q_OBJECT
public:
    MainWin();
    ~MainWin() override;

    // Visual controls, in creation (stacking) order.
    QPlainTextEdit* ConversationField{};
    ChatPromptField* ChatPromptInput{};
    QPushButton* SendButton{};
    QPushButton* PreferencesButton{};
    QLabel* Status{};
    QLabel* OrvaneTitle{};
    QLabel* WindowLogo{};
    EventLabel* BrackwellLink{};
    QLabel* VersionLabel{};
    QLabel* ConversationLabel{};
    QLabel* SendMessageLabel{};
    QPushButton* NewChatButton{};
    QPushButton* Save{};
    EventLabel* LowerCopyright{};
    QFrame* Separator1{};
    QToolButton* ImageGenerateButton{};
    QToolButton* ConversationsButton{};
    EventLabel* HttpsStatusIndicator{};
    QFrame* SecureTooltip{};
    QLabel* SecureTooltipText{};
    QToolButton* UsageButton{};

    // Non-visual controls.
    BasicHTTP* HTTPSock{};
    ModeTimer* UpdateCheckTimer{};
    CoopThread* UpdateCheckThread{};
    CoopThread* RequestThread{};
    // A chat waiting for the request thread, as its Send (or the endpoint test) made it.
    struct PendingChat {
        chat::ChatSend send;
        bool test{false};
    };
    QList<PendingChat> PendingChats;
    ModeTimer* StartupTimer{};
    ModeTimer* HTTPSTimer{};
    ModeTimer* DateCheckTimer{};
    ModeTimer* RequestCheck{};
    HttpRequestSocket* HTTPSSecureSocket{}; // the HTTPS probe's socket (TLS)
    CoopThread* HTTPSThread{};

    // Set when a notice file locks the chat; it holds for the rest of the run.
    bool RemoteLocked{false};
    // Every enabling of Send goes through here: while the chat is locked remotely, Send stays disabled.
    void SetSendEnabled(bool enabled);

    // End of a plain-HTTP client request: Send's caption back, a held-back usage alert sent.
    void Ready();
    // Reads or creates the preferences file at the first open.
    void CreatePreferencesFile();
    // Applies the Slovenian captions.
    void HandleLanguage();
    // Tells the user that a conversation file can't be written: once per file for the run, on the status line
    // and in one message box, so a chat that goes on doesn't raise a box per entry.
    void ReportConversationWriteFailure(const QString& path, const QString& reason);
    // Empties the status line; while conversations can't be saved it keeps saying so instead.
    void ClearStatus();

    void Event_Open() override;
    void ApplyCurrentState() override;
    void Event_Close() override;
    bool Event_KeyDown(QKeyEvent* event) override;
    void AddMenuHandlers() override;

    // Menu commands (every one returns false, so the default handling follows).
    bool _AboutMenu_Action();
    bool _NewChatMenu_Action();
    bool _SaveChatMenu_Action();
    bool _PreferencesMenu_Action();
    bool _CheckUpdatesMenu_Action();
    bool _LoadChat_Action();
    bool _ViewConversations_Action();
    bool _ViewDebugTools_Action();
    bool _EditPaste_Action();
    bool _PrintMenu_Action();

    // Control events.
    bool ChatPromptInput_KeyDown(QKeyEvent* event);
    void ChatPromptInput_TextChange();
    void SendButton_Action();
    // Mouse-down handlers read Command from the event and return false, so the click goes on.
    bool PreferencesButton_MouseDown(QMouseEvent* event);
    void PreferencesButton_Action();
    bool BrackwellLink_MouseDown();
    void NewChatButton_Action();
    void Save_Action();
    bool LowerCopyright_MouseDown();
    bool ImageGenerateButton_MouseDown(QMouseEvent* event);
    void ImageGenerateButton_Action();
    void ConversationsButton_Action();
    void UsageButton_Action();
    void HttpsStatusIndicator_MouseEnter();
    void HttpsStatusIndicator_MouseExit();

    // Plain-HTTP client events. They read the kind the client took when its request started.
    void HTTPSock_Cancelled();
    bool HTTPSock_HandleRedirection(const QString& url);
    // A redirect to anything but http:// is never followed; an image download ends there as a failed image.
    void HTTPSock_BadRedirection(const QString& url);
    void HTTPSock_GotHeaders(int status, const HTTPHeaders& headers, bool interim, bool headDone);
    void HTTPSock_FileReceived(const QString& contentType, const QString& file, bool viaGrab);
    void HTTPSock_ProtocolError(int status, const HTTPHeaders& headers, const QString& content, const QString& url);
    void HTTPSock_OperationError(const QString& message, bool flag);
    void HTTPSock_ProgressChange(const QString& text);
    void HTTPSock_PageReceived(const QString& contentType, const QByteArray& content, bool viaGrab);
    void HTTPSock_TCPError(int code);

    // The HTTPS probe's socket events.
    bool HTTPSSecureSocket_SendProgress(qint64 bytesSent, qint64 bytesTotal);
    void HTTPSSecureSocket_PageReceived(const QString& address, int status, const HttpHeaderList& headers,
                                        const QByteArray& body);
    void HTTPSSecureSocket_Error(int code);

    // Timers and threads of the start-up chain and the chat request.
    void UpdateCheckTimer_Action();
    void UpdateCheckThread_Run(CoopThread::Done done);
    void RequestThread_Run(CoopThread::Done done);
    // Starts the request thread for a chat. The thread runs once for every start made before it runs, so
    // each chat queued here goes out as its own request: a user's Send and the endpoint test's chat in the
    // same loop turn stay two requests, and only the test's carries the test's mark. The chat is taken now
    // (the conversation as it stands, `content` as its request text): one that waits for start-up to settle
    // still goes as it was sent.
    void QueueChat(const QString& content, bool test);
    void StartupTimer_Action();
    // Whether the one-second start-up step is still to come: until it runs, the chat's address, the token
    // limits and the settings' defaults are not settled.
    bool StartupStepDue() const;
    // Runs `then` right after the start-up step (dropped if `context` has gone by then).
    void AfterStartupStep(QObject* context, std::function<void()> then);
    void HTTPSTimer_Action();
    void DateCheckTimer_Action();
    void RequestCheck_Action();
    void HTTPSThread_Run(CoopThread::Done done);
    // Restarts the watchdog: the period, then off, then repeating, so the next tick comes one new period
    // later. The date answer and a successful probe call it with 50 ms while the start-up requests aren't
    // done.
    void RestartRequestCheck(int periodMs);
    // Runs `then` once the window is shown and the loop idle for the first time (now if it has been, or if
    // start-up never opened the window): start-up work whose answer nobody waits for comes after the window.
    void afterFirstIdle(std::function<void()> then);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeChatFields();
    void placeTitles();
    void placeLowerRow();
    void placeToolButtonsAndLock();
    void makeTimersAndSockets();
    void bindControlEvents();
    void bindHTTPSockEvents();

    QSet<QString> m_reportedWriteFailures;
    bool m_waitingForFirstIdle{false};
    std::vector<std::function<void()>> m_afterFirstIdle;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_afterStartupStep;
};
