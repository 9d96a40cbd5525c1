// The request classes' events: progress on the status lines, usage from the headers, the fixed messages
// of failures, and a successful reply handed to the part of the program that asked for it.
#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "chat/core/ReplyMessages.h"
#include "chat/RequestSockets.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "platform/widgets/MessageBox.h"
#include "platform/ModeTimer.h"
#include "platform/Text.h"
#include "service/ServiceGlobals.h"
#include "usage/UsageGlobals.h"
#include "usage/core/UsageFigures.h"

#include <QLabel>
#include <QScopedValueRollback>

using namespace Qt::Literals::StringLiterals;

namespace {

QLabel* statusLine(chat::StatusLine line)
{
    return line == chat::StatusLine::Image ? ImageGenerateWin::instance().ImageGenerationStatus
                                           : MainWin::instance().Status;
}

QLabel* statusLineFor(RequestKind kind)
{
    return statusLine(kind == RequestKind::Image ? chat::StatusLine::Image : chat::StatusLine::Main);
}

void show(const chat::ReplyNotice& notice)
{
    if (!notice.box.isEmpty())
        Ui::MsgBox(notice.box);
    statusLine(notice.line)->setText(notice.status);
}

// The endpoint test's requests of its chat and image stages: their replies are the test's alone.
bool testsChatOrImage(const testrequests::Tag& tag)
{
    return Text::equals(tag.stage, u"http"_s) || Text::equals(tag.stage, u"https"_s) ||
           Text::equals(tag.stage, u"dalle"_s);
}

} // namespace

// A test request whose stage is over (the test ended or its window closed) no longer speaks on the status
// lines: the test has cleared them.
bool RequestSocket::outlivedItsTest() const { return m_testTag.isTest() && !testrequests::isCurrent(m_testTag); }

void RequestSocket::showProgress()
{
    if (!outlivedItsTest())
        statusLineFor(m_kind)->setText(u"Waiting for response..."_s);
}

void RequestSocket::Event_Connected()
{
    if (m_kind != RequestKind::Date)
        showProgress();
}

void RequestSocket::Event_ReceiveProgress(qint64, qint64, const QByteArray&) { showProgress(); }

void RequestSocket::Event_HeadersReceived(const HttpHeaderList& headers, int status)
{
    const usage::ReportedUsage usage = usage::readUsageHeaders(
        [&headers](const QString& name) { return QString::fromUtf8(headers.value(name.toLatin1())).trimmed(); });
    if (usage.isRecordable()) {
        m_gotServerUsage = true;
        Globals::GotServerUsage = true;
        Globals::RecordAPIUsage(usage.model, usage.inputTokens, usage.outputTokens, usage.images, usage.costMicroUSD,
                                usage.sharedFlag);
    }
    if (!outlivedItsTest())
        statusLineFor(m_kind)->setText(u"Status: "_s + QString::number(status));
}

void RequestSocket::Event_Error(int code)
{
    deleteLater();
    const QScopedValueRollback handling(m_handlingReply, true);
    // A chat that failed leaves no "User:" markers behind in the transcript.
    if (m_kind == RequestKind::Post)
        Globals::RestoreUserLabels();
    // The endpoint test sees no answer and sends again; the user hears of their own requests only.
    if (m_testTag.isTest())
        return;
    show(chat::errorNotice(code, m_kind));
    // The exchange ends without an answer: what its prompt lost is told now, not with the next one.
    if (m_kind == RequestKind::Post)
        Globals::TellLostCharacters();
    if (m_kind == RequestKind::Get)
        Globals::NoticeUnreadable();
    if (m_kind == RequestKind::Image)
        Globals::OfferShownImage();
}

void RequestSocket::Event_PageReceived(const QString& address, int status, const HttpHeaderList&,
                                       const QByteArray& body)
{
    deleteLater();
    const QScopedValueRollback handling(m_handlingReply, true);
    if (status != 200 && m_kind == RequestKind::Post)
        Globals::RestoreUserLabels();

    // A reply to the endpoint test counts only for the stage that sent it while that stage still waits. A
    // test chat or image is never taken for the user's, even when it comes late; a date or notice file
    // takes its ordinary course.
    if (m_testTag.isTest() && (status != 200 || testsChatOrImage(m_testTag))) {
        if (m_kind == RequestKind::Post)
            Globals::RestoreUserLabels();
        if (testrequests::isCurrent(m_testTag))
            Globals::StoreTestResult(m_testTag.stage, status == 200 ? u"OK"_s : u"FAIL"_s);
        return;
    }

    if (status != 200) {
        show(chat::statusNotice(status, m_kind, address, chat::replyBodyText(body)));
        if (m_kind == RequestKind::Post)
            Globals::TellLostCharacters();
        Globals::LastResponseHeaders.clear();
        Globals::RequestType = RequestKind::None;
        if (m_kind == RequestKind::Get)
            Globals::NoticeUnreadable();
        if (m_kind == RequestKind::Image)
            Globals::OfferShownImage();
        return;
    }

    dispatch(body);
    Globals::FlushPendingUsageAlert();
}

// The chat in the window is the one the Send was made in: New Chat or a load has not replaced it since, or
// it has been loaded again from the file it was written to.
bool RequestSocket::answersCurrentConversation() const
{
    return m_send.conversation == Globals::ConversationNumber ||
           (!m_send.conversationFile.isEmpty() && m_send.conversationFile == Globals::CurrentConversation);
}

void RequestSocket::dispatch(const QByteArray& body)
{
    using namespace Globals;
    MainWin& main = MainWin::instance();
    if (m_kind == RequestKind::Post) {
        // The answer's usage is counted once, by what its own request sent and its own reply reported: other
        // chats may be out at the same time.
        const QScopedValueRollback prompt(ChatPrompt, m_send.messages.prompt);
        GotServerUsage = m_gotServerUsage;
        if (answersCurrentConversation())
            ParseResponse(body);
        else
            ParseEarlierResponse(body, m_send.conversationFile);
    } else if (m_kind == RequestKind::Get) {
        main.Status->setText(u"Reading update info..."_s);
        const QString text = QString::fromUtf8(body);
        UpdateInfo = QString(text).replace(QChar(u'\n'), QChar(u'\r'));
        ParseUpdateInfo(UpdateInfo);
        if (testrequests::isCurrent(m_testTag)) {
            StoreTestResult(m_testTag.stage, text);
            TestingInProgress = false;
        }
    } else if (m_kind == RequestKind::Date) {
        const QString received = QString::fromUtf8(body);
        ServerDate = QString(received).remove(u'-');
        UpdateRecordedDate();
        TryStartupUsageCheck();
        main.Status->setText({});
        main.DateCheckTimer->setMode(ModeTimer::Off);
        if (!InitialNetworkRequestsDone)
            main.RestartRequestCheck(50);
        if (testrequests::isCurrent(m_testTag)) {
            StoreTestResult(m_testTag.stage, m_tls ? received : ServerDate);
            TestingInProgress = false;
        }
    } else if (m_kind == RequestKind::Image) {
        ParseImage(body);
    } else if (m_kind == RequestKind::UsageAlert) {
        RequestType = RequestKind::None;
        main.Status->setText({});
    } else {
        Ui::MsgBox(u"Error: Unhandled request type."_s);
    }
}
