/*
 * Builds the main chat window: the constructor places every control at fixed design coordinates
 * with anchors, in stacking order, then creates the timers, cooperative threads and sockets the
 * window owns, and only then wires control events and the HTTP client's signals to the window's
 * handler methods. Left presses on two buttons, and the hiding of the lock, are caught in
 * eventFilter rather than through signals. A set of already-reported paths lets a failed
 * conversation write show its box once per file while the status line keeps saying so for as long
 * as UnsavedConversationFile is set. Menu item names map to handlers that forward to MenuCommands
 * or set shared flags.
 */
#include "app/MainWin.h"

#include "state/Globals.h"
#include "app/MenuCommands.h"
#include "chat/ChatGlobals.h"
#include "platform/widgets/Pictures.h"
#include "conversations/ConversationsGlobals.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Fonts.h"
#include "platform/HttpRequestSocket.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Fields.h"
#include "platform/widgets/TranscriptView.h"
#include "platform/ModeTimer.h"
#include "usage/UsageGlobals.h"
#include "webclient/core/BasicHTTP.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

// The paste hook runs before the base insertion, so whatever it sets is already in place when the
// inserted text fires textChanged.
void ChatPromptField::insertFromMimeData(const QMimeData* source)
{
    if (onPaste)
        onPaste();
    QPlainTextEdit::insertFromMimeData(source);
}

// A key-down hook that returns true consumes the key: the base editor never sees it, so nothing is
// typed and the caret does not move.
void ChatPromptField::keyPressEvent(QKeyEvent* event)
{
    if (onKeyDown && onKeyDown(event))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

namespace {

// The form's design size, passed to the Window base; every place call below uses coordinates
// inside this 276 by 295 area.
constexpr QSize DESIGN_SIZE{276, 295};
// Shown by ClearStatus on the status line whenever Globals::UnsavedConversationFile is not empty.
const QString UNSAVED_NOTE = u"The conversation could not be saved."_s;
const QColor GREY(0x8C, 0x8C, 0x8C);

QFont chicago12() { return Fonts::font(u"Chicago"_s, 12); }
QFont system12() { return Fonts::font(u"System"_s, 12); }

// Both roles are set because labels paint their text with WindowText and editable fields with
// Text, so one call colours either kind of control.
void setTextColour(QWidget* control, const QColor& colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    control->setPalette(palette);
}

// The fields stay black on white whatever palette the theme gives, with the vertical scroll bar
// always shown and never a horizontal one.
void setBlackOnWhite(QPlainTextEdit* field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Auto-raise off keeps the bevel drawn at all times, and tab-only focus means clicking the button
// does not take focus away from the prompt field.
void setBevel(QToolButton* button, const QPixmap& icon)
{
    button->setIcon(icon);
    button->setIconSize({18, 18});
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::TabFocus);
}

// Forcing plain text shows characters such as angle brackets as written instead of as rich-text
// markup; the label is returned so the call can wrap place directly.
template <class L> L* plainText(L* label, const QString& text)
{
    label->setText(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The content may be made shorter than the 295-pixel design height, down to 200, but never
// narrower than the 276-pixel design width.
MainWin::MainWin() : Window<MainWin>(DESIGN_SIZE)
{
    setObjectName(u"MainWin"_s);
    setWindowTitle(u"Orvane"_s);
    setVisibleWhenCreated(true);
    setCarriesMenuBar(true);
    setCloseButtonOnly();
    setContentMinimumSize({276, 200});
    setContentMaximumSize({32000, 32000});

    // Creation order is stacking order: the steps place the controls in the form's order.
    placeChatFields();
    placeTitles();
    placeLowerRow();
    placeToolButtonsAndLock();
    // Timers, threads and sockets must exist before the bindings that follow: bindHTTPSockEvents
    // connects to HTTPSock, which is created in this step, so swapping the order would connect a
    // null pointer.
    makeTimersAndSockets();
    bindControlEvents();
    bindHTTPSockEvents();
}

void MainWin::placeChatFields()
{
    QWidget* c = content();
    ConversationField = place(new TranscriptView(c), u"ConversationField"_s, {15, 87, 246, 73},
                              Fonts::font(u"System"_s, 10), anchorsFrom("LTRB"));
    // Read-only, and Tab moves focus on instead of inserting a tab character.
    ConversationField->setReadOnly(true);
    ConversationField->setTabChangesFocus(true);
    setBlackOnWhite(ConversationField);

    ChatPromptInput = place(new ChatPromptField(c), u"ChatPromptInput"_s, {15, 187, 246, 52},
                            Fonts::font(u"System"_s, 10), anchorsFrom("LRB"));
    // Unlike the transcript, the prompt keeps Tab as a typed character rather than a focus move.
    ChatPromptInput->setTabChangesFocus(false);
    setBlackOnWhite(ChatPromptInput);

    SendButton =
        place(new QPushButton(u"Send"_s, c), u"SendButton"_s, {197, 249, 64, 20}, chicago12(), anchorsFrom("RB"));
    SendButton->setDefault(true);

    PreferencesButton = place(new QPushButton(u"Settings"_s, c), u"PreferencesButton"_s, {191, 30, 69, 20}, chicago12(),
                              anchorsFrom("R"));

    // Lies over the prompt field; clicks go through to it.
    Status = plainText(
        place(new FittedLabel(c), u"Status"_s, {20, 218, 222, 21}, Fonts::font(u"System"_s, 10), anchorsFrom("B")), {});
    Status->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColour(Status, Qt::black);
}

void MainWin::placeTitles()
{
    QWidget* c = content();
    OrvaneTitle = plainText(
        place(new QLabel(c), u"OrvaneTitle"_s, {53, 13, 100, 20}, Fonts::font(u"Chicago"_s, 16), anchorsFrom("")),
        u"Orvane"_s);
    setTextColour(OrvaneTitle, Qt::black);

    WindowLogo = place(new QLabel(c), u"WindowLogo"_s, {14, 14, 32, 32}, anchorsFrom(""));
    WindowLogo->setPixmap(Pictures::OrvaneLogo());
    WindowLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    WindowLogo->setFocusPolicy(Qt::NoFocus);

    QFont linkFont = Fonts::font(u"Chicago"_s, 9);
    linkFont.setUnderline(true);
    // An underlined blue label that acts as a link; its press is handled by
    // BrackwellLink_MouseDown, bound in bindControlEvents.
    BrackwellLink =
        plainText(place(new EventLabel(c), u"BrackwellLink"_s, {53, 30, 100, 20}, linkFont, anchorsFrom("")),
                  u"BrackwellSoftware"_s);
    setTextColour(BrackwellLink, QColor(0x07, 0x0F, 0xFF));

    // Starts empty; the application's open step fills it with the version text.
    VersionLabel = plainText(
        place(new QLabel(c), u"VersionLabel"_s, {4, 277, 63, 18}, Fonts::font(u"Chicago"_s, 9), anchorsFrom("LB")), {});
    setTextColour(VersionLabel, GREY);

    ConversationLabel =
        plainText(place(new QLabel(c), u"ConversationLabel"_s, {15, 64, 100, 20}, system12(), anchorsFrom("")),
                  u"Conversation:"_s);
    setTextColour(ConversationLabel, Qt::black);

    SendMessageLabel =
        plainText(place(new QLabel(c), u"SendMessageLabel"_s, {15, 164, 112, 22}, system12(), anchorsFrom("B")),
                  u"Send a Message:"_s);
    setTextColour(SendMessageLabel, Qt::black);
}

void MainWin::placeLowerRow()
{
    QWidget* c = content();
    NewChatButton =
        place(new QPushButton(u"New Chat"_s, c), u"NewChatButton"_s, {15, 249, 82, 20}, chicago12(), anchorsFrom("LB"));
    Save = place(new QPushButton(u"Save Chat"_s, c), u"Save"_s, {104, 249, 82, 20}, chicago12(), anchorsFrom("LB"));

    // Anchored left, right and bottom with centred text, so it stays centred along the bottom edge
    // as the window widens.
    LowerCopyright = plainText(place(new EventLabel(c), u"LowerCopyright"_s, {78, 273, 120, 26},
                                     Fonts::font(u"Chicago"_s, 9), anchorsFrom("LRB")),
                               u"\u00a9 2026 BrackwellSoftware"_s);
    LowerCopyright->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextColour(LowerCopyright, GREY);
}

// The tool buttons at the top right, with the separator below them, and the lock with its tooltip at the
// bottom left; the usage button comes last, above the lock.
void MainWin::placeToolButtonsAndLock()
{
    QWidget* c = content();
    // A sunken horizontal line at y 58, between the tool buttons at y 5 and the Conversation label
    // at y 64.
    Separator1 = place(new QFrame(c), u"Separator1"_s, {15, 58, 246, 2}, anchorsFrom("LTR"));
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);

    ImageGenerateButton =
        place(new QToolButton(c), u"ImageGenerateButton"_s, {238, 5, 22, 22}, system12(), anchorsFrom("TR"));
    setBevel(ImageGenerateButton, Pictures::imageIcon());
    ImageGenerateButton->setToolTip(u"Image Generation"_s);
    // Checkable, so the button holds a pressed state between clicks; it starts unchecked.
    ImageGenerateButton->setCheckable(true);
    ImageGenerateButton->setChecked(false);

    ConversationsButton =
        place(new QToolButton(c), u"ConversationsButton"_s, {212, 5, 22, 22}, system12(), anchorsFrom("TR"));
    setBevel(ConversationsButton, Pictures::messagesIcon());

    // The lock and both tooltip widgets start hidden. The tooltip frame and its text are separate
    // sibling widgets, not children of the lock, so each must be hidden on its own, which
    // eventFilter does when the lock is hidden.
    HttpsStatusIndicator = place(new EventLabel(c), u"HttpsStatusIndicator"_s, {2, 277, 16, 16}, anchorsFrom("LB"));
    HttpsStatusIndicator->setPixmap(Pictures::lock());
    HttpsStatusIndicator->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    HttpsStatusIndicator->setFocusPolicy(Qt::NoFocus);
    HttpsStatusIndicator->hide();

    // The object-name selector limits the pale yellow fill and the border to this one frame and
    // keeps them off any other frame.
    SecureTooltip = place(new QFrame(c), u"SecureTooltip"_s, {17, 274, 95, 18}, anchorsFrom("LB"));
    SecureTooltip->setStyleSheet(u"QFrame#SecureTooltip { background: #FFFDDD; border: 1px solid black; }"_s);
    SecureTooltip->hide();

    SecureTooltipText = plainText(
        place(new QLabel(c), u"SecureTooltipText"_s, {21, 277, 90, 13}, Fonts::font(u"System"_s, 9), anchorsFrom("LB")),
        u"Secure Connection"_s);
    SecureTooltipText->setWordWrap(true);
    setTextColour(SecureTooltipText, Qt::black);
    SecureTooltipText->hide();

    UsageButton = place(new QToolButton(c), u"UsageButton"_s, {186, 5, 22, 22}, system12(), anchorsFrom("TR"));
    // The usage button's icon starts as the low graph.
    setBevel(UsageButton, Pictures::GraphLow());
}

// The window's own objects, in the order the window deletes them.
void MainWin::makeTimersAndSockets()
{
    // Every object made here has the window as its parent, so the window deletes them with itself
    // and the destructor has nothing to do by hand.
    HTTPSock = new BasicHTTP(this);
    HTTPSock->setObjectName(u"HTTPSock"_s);

    // UpdateCheckTimer and StartupTimer are created in Once mode; HTTPSTimer, DateCheckTimer and
    // RequestCheck are created Off and run only once something sets them going.
    UpdateCheckTimer = new ModeTimer(this, 100, ModeTimer::Once, [this] { UpdateCheckTimer_Action(); });
    UpdateCheckTimer->setObjectName(u"UpdateCheckTimer"_s);
    // Each CoopThread calls its run method with a Done callback, which that method receives as its
    // argument.
    UpdateCheckThread = new CoopThread(this, [this](CoopThread::Done done) { UpdateCheckThread_Run(done); });
    UpdateCheckThread->setObjectName(u"UpdateCheckThread"_s);
    RequestThread = new CoopThread(this, [this](CoopThread::Done done) { RequestThread_Run(done); });
    RequestThread->setObjectName(u"RequestThread"_s);
    // This 1000 is the main window's one-second step that DeferUntilStartupSettled waits for
    // before deferred requests may start.
    StartupTimer = new ModeTimer(this, 1000, ModeTimer::Once, [this] { StartupTimer_Action(); });
    StartupTimer->setObjectName(u"StartupTimer"_s);

    HTTPSTimer = new ModeTimer(this, 50, ModeTimer::Off, [this] { HTTPSTimer_Action(); });
    HTTPSTimer->setObjectName(u"HTTPSTimer"_s);
    DateCheckTimer = new ModeTimer(this, 50, ModeTimer::Off, [this] { DateCheckTimer_Action(); });
    DateCheckTimer->setObjectName(u"DateCheckTimer"_s);
    RequestCheck = new ModeTimer(this, 200, ModeTimer::Off, [this] { RequestCheck_Action(); });
    RequestCheck->setObjectName(u"RequestCheck"_s);
    HTTPSSecureSocket = new HttpRequestSocket(this);
    HTTPSSecureSocket->setObjectName(u"HTTPSSecureSocket"_s);
    // Marked secure before any request can go out; its progress, page and error signals each go to
    // the matching HTTPSSecureSocket handler.
    HTTPSSecureSocket->setSecure(true);
    connect(HTTPSSecureSocket, &HttpRequestSocket::sendProgress, this, &MainWin::HTTPSSecureSocket_SendProgress);
    connect(HTTPSSecureSocket, &HttpRequestSocket::pageReceived, this, &MainWin::HTTPSSecureSocket_PageReceived);
    connect(HTTPSSecureSocket, &HttpRequestSocket::error, this, &MainWin::HTTPSSecureSocket_Error);
    HTTPSThread = new CoopThread(this, [this](CoopThread::Done done) { HTTPSThread_Run(done); });
    HTTPSThread->setObjectName(u"HTTPSThread"_s);
}

void MainWin::bindControlEvents()
{
    // The prompt's hooks are plain callbacks, not signals: a key handler that returns true
    // consumes the key (see keyPressEvent), and a paste sets the paste flag before the text goes
    // in.
    ChatPromptInput->onKeyDown = [this](QKeyEvent* event) { return ChatPromptInput_KeyDown(event); };
    ChatPromptInput->onPaste = [this] { _EditPaste_Action(); };
    connect(ChatPromptInput, &QPlainTextEdit::textChanged, this, &MainWin::ChatPromptInput_TextChange);
    connect(SendButton, &QPushButton::clicked, this, &MainWin::SendButton_Action);
    // Mouse-down handlers need the press itself (its modifiers), so they watch the buttons' events.
    PreferencesButton->installEventFilter(this);
    // A press and a click both reach the window: the event filter runs PreferencesButton_MouseDown
    // on a left press, then the clicked signal runs the action when the button is released.
    connect(PreferencesButton, &QPushButton::clicked, this, &MainWin::PreferencesButton_Action);
    BrackwellLink->onMouseDown = [this] { return BrackwellLink_MouseDown(); };
    connect(NewChatButton, &QPushButton::clicked, this, &MainWin::NewChatButton_Action);
    connect(Save, &QPushButton::clicked, this, &MainWin::Save_Action);
    LowerCopyright->onMouseDown = [this] { return LowerCopyright_MouseDown(); };
    ImageGenerateButton->installEventFilter(this);
    connect(ImageGenerateButton, &QToolButton::clicked, this, &MainWin::ImageGenerateButton_Action);
    connect(ConversationsButton, &QToolButton::clicked, this, &MainWin::ConversationsButton_Action);
    connect(UsageButton, &QToolButton::clicked, this, &MainWin::UsageButton_Action);
    HttpsStatusIndicator->onMouseEnter = [this] { HttpsStatusIndicator_MouseEnter(); };
    HttpsStatusIndicator->onMouseExit = [this] { HttpsStatusIndicator_MouseExit(); };
    // The filter on the lock watches for its Hide event, so the secure tooltip is hidden along
    // with it.
    HttpsStatusIndicator->installEventFilter(this);
}

void MainWin::bindHTTPSockEvents()
{
    connect(HTTPSock, &BasicHTTP::Cancelled, this, &MainWin::HTTPSock_Cancelled);
    connect(HTTPSock, &BasicHTTP::BadRedirection, this, &MainWin::HTTPSock_BadRedirection);
    // Redirection is handled by a callback rather than a signal because BasicHTTP uses the value
    // the handler returns.
    HTTPSock->HandleRedirection = [this](const QString& url) { return HTTPSock_HandleRedirection(url); };
    // Naming the image window makes it when it isn't there yet.
    HTTPSock->FromWindows = {.imagePrompt = [] { return ImageGenerateWin::instance().ImagePrompt->text(); },
                             .imageSize = [] { return Globals::SetImageSize(); },
                             .chatModel = [] { return Globals::EffectiveChatModel(); }};
    connect(HTTPSock, &BasicHTTP::GotHeaders, this, &MainWin::HTTPSock_GotHeaders);
    connect(HTTPSock, &BasicHTTP::FileReceived, this, &MainWin::HTTPSock_FileReceived);
    connect(HTTPSock, &BasicHTTP::ProtocolError, this, &MainWin::HTTPSock_ProtocolError);
    connect(HTTPSock, &BasicHTTP::OperationError, this, &MainWin::HTTPSock_OperationError);
    connect(HTTPSock, &BasicHTTP::ProgressChange, this, &MainWin::HTTPSock_ProgressChange);
    connect(HTTPSock, &BasicHTTP::PageReceived, this, &MainWin::HTTPSock_PageReceived);
    connect(HTTPSock, &BasicHTTP::TCPError, this, &MainWin::HTTPSock_TCPError);
}

MainWin::~MainWin() = default;

// Only left presses on the two watched buttons run the mouse-down handlers; every event, handled
// or not, still goes on to the base filter, so the buttons keep their own press and click
// behaviour.
bool MainWin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (watched == PreferencesButton && press->button() == Qt::LeftButton)
            PreferencesButton_MouseDown(press);
        else if (watched == ImageGenerateButton && press->button() == Qt::LeftButton)
            ImageGenerateButton_MouseDown(press);
    } else if (event->type() == QEvent::Hide && watched == HttpsStatusIndicator && HttpsStatusIndicator->isHidden()) {
        // Whoever hides the lock hides its tooltip too: "Secure Connection" must not outlive it.
        SecureTooltip->hide();
        SecureTooltipText->hide();
    }
    return OrvaneWindow::eventFilter(watched, event);
}

void MainWin::ReportConversationWriteFailure(const QString& path, const QString& reason)
{
    // Keyed by absolute path, so one file reached by two spellings gets only one box: with the
    // working folder /home/u, both a.txt and /home/u/a.txt give /home/u/a.txt.
    const QString key = QFileInfo(path).absoluteFilePath();
    // The status line says so for as long as writes fail; the box comes once per file.
    Globals::UnsavedConversationFile = path;
    // The unsaved file is set before ClearStatus runs, so the status line switches to the unsaved
    // note even when the box is skipped as a repeat.
    ClearStatus();
    if (m_reportedWriteFailures.contains(key))
        return;
    m_reportedWriteFailures.insert(key);
    Ui::MsgBox(u"The conversation could not be saved."_s + Globals::CR + Globals::CR + QDir::toNativeSeparators(path) +
               u": "_s + reason);
}

void MainWin::ClearStatus()
{
    // An empty UnsavedConversationFile clears the line; any other value puts the unsaved note
    // there in place of whatever status was showing.
    Ui::SetText(Status, Globals::UnsavedConversationFile.isEmpty() ? QString() : UNSAVED_NOTE);
}

// A remote lock wins: while RemoteLocked is true the button stays disabled whatever is asked, so
// SetSendEnabled(true) under a lock still leaves it off.
void MainWin::SetSendEnabled(bool enabled) { SendButton->setEnabled(enabled && !RemoteLocked); }

// Puts the caption back to Send and flushes any pending usage alert.
void MainWin::Ready()
{
    SendButton->setText(u"Send"_s);
    Globals::FlushPendingUsageAlert();
}

void MainWin::AddMenuHandlers()
{
    // Each name must match a menu item's name; every handler returns the command's bool, while
    // EditPaste and PrintMenu always return false.
    addMenuHandler(u"AboutMenu"_s, [this] { return _AboutMenu_Action(); });
    addMenuHandler(u"NewChatMenu"_s, [this] { return _NewChatMenu_Action(); });
    addMenuHandler(u"SaveChatMenu"_s, [this] { return _SaveChatMenu_Action(); });
    addMenuHandler(u"PreferencesMenu"_s, [this] { return _PreferencesMenu_Action(); });
    addMenuHandler(u"CheckUpdatesMenu"_s, [this] { return _CheckUpdatesMenu_Action(); });
    addMenuHandler(u"LoadChat"_s, [this] { return _LoadChat_Action(); });
    addMenuHandler(u"ViewConversations"_s, [this] { return _ViewConversations_Action(); });
    addMenuHandler(u"ViewDebugTools"_s, [this] { return _ViewDebugTools_Action(); });
    addMenuHandler(u"EditPaste"_s, [this] { return _EditPaste_Action(); });
    addMenuHandler(u"PrintMenu"_s, [this] { return _PrintMenu_Action(); });
}

bool MainWin::_AboutMenu_Action() { return MenuCommands::About(); }
bool MainWin::_NewChatMenu_Action() { return MenuCommands::NewChat(); }
bool MainWin::_SaveChatMenu_Action() { return MenuCommands::SaveChat(); }
bool MainWin::_PreferencesMenu_Action() { return MenuCommands::Preferences(); }
bool MainWin::_CheckUpdatesMenu_Action() { return MenuCommands::CheckUpdates(); }
bool MainWin::_LoadChat_Action() { return MenuCommands::LoadChat(); }
bool MainWin::_ViewConversations_Action() { return MenuCommands::ViewConversations(); }
bool MainWin::_ViewDebugTools_Action() { return MenuCommands::ViewDebugTools(); }

// The prompt field's text-change handler applies the charset to what was pasted.
bool MainWin::_EditPaste_Action()
{
    // Sets only the flag; the insertion itself is left to the editor's own paste.
    Globals::ChatPromptInputPastePending = true;
    return false;
}

bool MainWin::_PrintMenu_Action()
{
    // Prints the conversation, then returns false just as the paste command does.
    Globals::PrintConversation();
    return false;
}
