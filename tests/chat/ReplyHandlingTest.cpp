/*
 * Drives the request sockets' reply and error handling against a local fake server and checks what
 * a failure or success leaves behind: the message box, the status line of the main or image
 * window, the request kind, the last headers, the transcript, usage records and the endpoint-test
 * marks. Each case sets the globals a request reads, enqueues a canned reply for a path, starts
 * the request through `start`, waits for requests to end, then compares. The globals outlive each
 * row, so every row resets them first. Status lines are filled with a sentinel and a usage alert
 * is held back before each request, so a check can tell what the reply changed.
 */
#include "FakeServer.h"
#include "TestCertificates.h"
#include "TransportFixture.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "chat/core/ReplyMessages.h"
#include "chat/RequestSockets.h"
#include "imagegen/ImageGenerateWin.h"
#include "platform/Http.h"
#include "platform/ModeTimer.h"
#include "service/core/TestRequests.h"
#include "service/DebugTools.h"
#include "settings/core/DataFolders.h"
#include "usage/UsageGlobals.h"
#include "platform/ServicePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// The reply handling appends this to the generic error box for some kinds; rows that expect it add
// it at the end, since boxes are compared whole.
const QString HINT = u"If you are using a custom proxy server, please ensure the address is correct."_s;
// Put on both status lines before a request, so a check can tell a line the reply left alone from
// one it set, even to empty.
const QString SENTINEL = u"(untouched)"_s;

class ReplyHandlingTest : public TransportTest {
protected:
    // A request of `kind` as its starter makes it: a chat through POSTStandard, the others through GetURL
    // on the class the kind's starter uses.
    void start(RequestKind kind, const QString& address = {}, bool tls = false)
    {
        // The kind is set before the starter runs because the reply handling reads it when the
        // reply comes; the None row of DispatchByKind shows a reply with no kind.
        Globals::RequestType = kind;
        // POSTStandard picks its own address, so `address` and `tls` are ignored for chats; the
        // tests steer it through Globals::HttpsEnabled and Globals::CurrentProxyServer instead.
        if (kind == RequestKind::Post) {
            Globals::POSTStandard();
            return;
        }
        QObject* app = QCoreApplication::instance();
        // The cast gives the conditional operator one pointer type. Parenting to the application
        // object keeps the socket alive after this function returns, while its request runs.
        RequestSocket* socket = tls ? static_cast<RequestSocket*>(new HTTPSSocket(app)) : new MyHTTPSocket(app);
        socket->GetURL(address);
    }

    // Both lines are reset so a row can check that its line changed and the other did not.
    void resetLines()
    {
        MainWin::instance().Status->setText(SENTINEL);
        imageLine()->setText(SENTINEL);
    }
    static QLabel* imageLine() { return ImageGenerateWin::instance().ImageGenerationStatus; }
    // A usage alert held back for the next flush, of a level already given this month (so flushing it
    // only clears it).
    static void holdAlert()
    {
        // Tests read a flush as PendingUsageAlertLevel turning empty; StatusTable expects it still
        // set after every failure.
        Globals::UsageAlertsGiven = {usage::currentMonth() + u" Moderate"_s};
        Globals::PendingUsageAlertLevel = u"Moderate"_s;
    }
};

} // namespace

// Every failing status shows exactly its box and status text on the right window's status line; the kind
// and the last headers are cleared, the chat's "User:" markers go, and no usage alert goes out.
TEST_F(ReplyHandlingTest, StatusTable)
{
    // Needed by the row that reaches the fake server over TLS; it lasts until the test ends.
    ScopedTrustedTestCa trust;
    FakeServer fake(FakeServer::Mode::PlainAndTls);
    useMakerServer(fake);
    // The target decides the path enqueued on, the address passed to `start`, whether HTTPS is on
    // and whether the user's own proxy is set.
    enum class Target { MakerChat, MakerChatTls, OwnChat, Notice, Date, ImageTest };
    struct Row {
        const char* name;
        RequestKind kind;
        Target target;
        int status;
        QByteArray body;
        QString box;
        QString statusText;
        // Which window's status line must show `statusText`; the other must not.
        chat::StatusLine line;
    };
    using L = chat::StatusLine;
    // The same status can end differently. A 503 from the maker's proxy over plain HTTP gets the
    // unavailable box, but over TLS it gets the generic box with HINT. A 404 gives the
    // update-service box for the notice file, the generic box without HINT for the image test, and
    // with HINT for the date.
    const Row rows[] = {
        {"429 chat", RequestKind::Post, Target::MakerChat, 429, "slow down",
         u"OpenAI API overloaded.\r\rOpenAI's API is currently overloaded for this AI model. Please try again soon."_s,
         u"OpenAI API overloaded. Try again."_s, L::Main},
        {"429 image", RequestKind::Image, Target::ImageTest, 429, "slow down",
         u"OpenAI API overloaded.\r\rOpenAI's API is currently overloaded. Please try again soon."_s,
         u"OpenAI API overloaded. Try again."_s, L::Image},
        {"400 with the server's text, as plain text", RequestKind::Post, Target::OwnChat, 400,
         R"({"error":{"message":"<b>bad</b> model é"}})",
         u"Couldn't retrieve a response.\r\r{\"error\":{\"message\":\"<b>bad</b> model é\"}}"_s,
         u"Couldn't retrieve response."_s, L::Main},
        {"400 image", RequestKind::Image, Target::ImageTest, 400, "no", u"Couldn't retrieve a response.\r\rno"_s,
         u"Couldn't retrieve response."_s, L::Image},
        {"504", RequestKind::Post, Target::MakerChat, 504, "",
         u"Server Timeout\r\rThe OpenAi API took too long to respond and the connection timed out."_s,
         u"Server Timeout: 504"_s, L::Main},
        {"500", RequestKind::Post, Target::MakerChat, 500, "boom",
         u"A Server Error Occurred\r\rSomething unexpected happened with the server's response. Please let "
         u"Brackwell SW know if this issue persists.\r\rError: boom"_s,
         u"Server Error: 500"_s, L::Main},
        {"102", RequestKind::Post, Target::MakerChat, 102, "",
         u"The Server Was Unreachable\r\rThe server may be undergoing maintennance. Wait a minute or two and try "
         u"again."_s,
         u"Server undergoing maintennance."_s, L::Main},
        {"404 notice file", RequestKind::Get, Target::Notice, 404, "gone",
         u"Something went wrong..\r\rThe update service is not available."_s, u"Update service unavailable."_s,
         L::Main},
        {"503 maker's proxy, plain", RequestKind::Post, Target::MakerChat, 503, "down",
         u"Something went wrong..\r\rThe proxy server is unavailable. Please try again soon."_s,
         u"Server Unavailable."_s, L::Main},
        {"503 maker's proxy over TLS", RequestKind::Post, Target::MakerChatTls, 503, "down",
         u"An error occured while waiting for a response.\r\rdown\r\r"_s + HINT, u"Unknown Network Error"_s, L::Main},
        {"404 image", RequestKind::Image, Target::ImageTest, 404, "missing",
         u"An error occured while waiting for a response.\r\rmissing"_s, u"Unknown Network Error"_s, L::Image},
        {"404 date", RequestKind::Date, Target::Date, 404, "nope",
         u"An error occured while waiting for a response.\r\rnope\r\r"_s + HINT, u"Unknown Network Error"_s, L::Main},
        {"301 own address, not followed", RequestKind::Post, Target::OwnChat, 301, "moved",
         u"An error occured while waiting for a response.\r\rmoved\r\r"_s + HINT, u"Unknown Network Error"_s, L::Main},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Set on every row because the global keeps the previous row's value; only the TLS row
        // turns it on.
        Globals::HttpsEnabled = r.target == Target::MakerChatTls;
        // Empty for every other target, so their chats go to the maker's proxy path that those
        // rows enqueue on.
        Globals::CurrentProxyServer = r.target == Target::OwnChat ? fake.url(u"/own/chat"_s, false) : QString();
        // The history already carries the You: label and must come back unchanged: a failed reply
        // adds no answer.
        Globals::ConversationHistory = u"You:    \rQuestion\r\r"_s;
        // Non-empty so that the check after the request shows the failure cleared it.
        Globals::LastResponseHeaders = u"X: y"_s;
        QString address;
        QByteArray path;
        // Chat targets need no address because POSTStandard chooses it; the others hand their
        // endpoint to GetURL.
        switch (r.target) {
        case Target::MakerChat:
        case Target::MakerChatTls:
            path = ServicePaths::ChatProxy;
            break;
        case Target::OwnChat:
            path = "/own/chat";
            break;
        case Target::Notice:
            // The comma operator makes both assignments one statement.
            path = ServicePaths::NoticeFile, address = ServiceEndpoints::noticeFile();
            break;
        case Target::Date:
            path = ServicePaths::ServerDate, address = ServiceEndpoints::serverDate();
            break;
        case Target::ImageTest:
            path = ServicePaths::ImageTest, address = ServiceEndpoints::imageTest();
            break;
        }
        // Every reply carries a Location header; the 301 row's generic box shows the redirect was
        // not followed.
        fake.enqueue(path, {.status = r.status, .headers = {{"Location", "/elsewhere"}}, .body = r.body});
        // Boxes from earlier rows are dropped so takeMessages returns only this row's box.
        messages.clear();
        resetLines();
        holdAlert();

        start(r.kind, address);
        // ASSERT ends the test if requests never finish, rather than checking state from before
        // the reply.
        ASSERT_TRUE(waitForRequestsToEnd());

        EXPECT_EQ(takeMessages(), QStringList{r.box});
        QLabel* shown = r.line == L::Image ? imageLine() : MainWin::instance().Status;
        QLabel* other = r.line == L::Image ? MainWin::instance().Status : imageLine();
        EXPECT_EQ(shown->text(), r.statusText);
        EXPECT_NE(other->text(), r.statusText);
        EXPECT_EQ(Globals::RequestType, RequestKind::None);
        EXPECT_EQ(Globals::LastResponseHeaders, QString());
        EXPECT_FALSE(Globals::PendingUsageAlertLevel.isEmpty()); // not flushed
        EXPECT_EQ(Globals::ConversationHistory, u"You:    \rQuestion\r\r"_s);
        // Only the TLS row travels encrypted; the own-proxy row uses the plain address from
        // fake.url(..., false).
        EXPECT_EQ(fake.requests().last().encrypted, r.target == Target::MakerChatTls);
    }
}

// Every socket error shows its box and text on its line, and nothing at all during the endpoint test.
TEST_F(ReplyHandlingTest, ErrorTable)
{
    // No server is involved: the code goes straight into Event_Error.
    struct Row {
        int code;
        RequestKind kind;
        QString box;
        QString statusText;
        chat::StatusLine line;
    };
    using L = chat::StatusLine;
    const QString unreachable =
        u"The proxy server was unreachable, it may be undergoing maintennance. Wait a minute or two and try again."_s;
    const QString misconfigured = u"The proxy server was unreachable\r\rIf you are using a custom proxy server, please "
                                  u"check the address has been entered correctly."_s;
    const QString offline = u"The server was unreachable\r\rPlease check your internet connection."_s;
    // The same code can land on different lines: 102 for an image shows on the image line, but 103
    // and -3162 for an image show on the main line. Codes 7 and 1006 have no box and only put
    // "Error: " and the number on the status line.
    const Row rows[] = {
        {102, RequestKind::Post, unreachable, u"Error: Try again soon."_s, L::Main},
        {102, RequestKind::Image, unreachable, u"Error: Try again soon."_s, L::Image},
        {103, RequestKind::Post, misconfigured, u"Error: Proxy server may be misconfigured."_s, L::Main},
        {103, RequestKind::Image, misconfigured, u"Error: Proxy server may be misconfigured."_s, L::Main},
        {-3162, RequestKind::Date, offline, u"Error: Check Internet Connection."_s, L::Main},
        {-3162, RequestKind::Image, offline, u"Error: Check Internet Connection."_s, L::Main},
        {7, RequestKind::Post, {}, u"Error: 7"_s, L::Main},
        {7, RequestKind::Image, {}, u"Error: 7"_s, L::Image},
        {1006, RequestKind::Get, {}, u"Error: 1006"_s, L::Main},
    };
    // Every row runs twice. The second pass is inside the endpoint test, where neither a box nor a
    // status text may appear.
    for (const bool testing : {false, true}) {
        for (const auto& r : rows) {
            SCOPED_TRACE((QString::number(r.code) + u" "_s + toText(r.kind) + (testing ? u" testing"_s : QString()))
                             .toStdString());
            Globals::TestingInProgress = testing;
            // A request the endpoint test sent carries its stage.
            testrequests::stageStarted(testing ? u"date"_s : QString());
            testrequests::markNextRequest(r.kind);
            // Unlike the failing statuses in StatusTable, a socket error leaves this kind and the
            // last headers in place, as the checks below expect.
            Globals::RequestType = r.kind;
            Globals::LastResponseHeaders = u"X: y"_s;
            Globals::ConversationHistory = u"User:    \rQuestion\r\r"_s;
            messages.clear();
            resetLines();
            auto* socket = new MyHTTPSocket(QCoreApplication::instance());
            socket->rememberRequest();
            // The error is injected by hand, so this table does not depend on producing each code
            // on the wire.
            socket->Event_Error(r.code);
            ASSERT_TRUE(waitForRequestsToEnd());

            QLabel* shown = r.line == L::Image ? imageLine() : MainWin::instance().Status;
            EXPECT_EQ(takeMessages(), testing || r.box.isEmpty() ? QStringList() : QStringList{r.box});
            EXPECT_EQ(shown->text(), testing ? SENTINEL : r.statusText);
            EXPECT_EQ(Globals::RequestType, r.kind);
            EXPECT_EQ(Globals::LastResponseHeaders, u"X: y"_s);
            const bool chat = r.kind == RequestKind::Post;
            EXPECT_EQ(Globals::ConversationHistory.startsWith(u"You:"_s), chat);
        }
    }
    // Closes the stage that the testing pass left open, so later tests do not start inside an
    // endpoint test.
    testrequests::testEnded();
}

// Failures on the wire arrive as those errors: a refused connection and an address that can't be used.
TEST_F(ReplyHandlingTest, ConnectionFailuresShowTheirMessages)
{
    FakeServer fake;
    useMakerServer(fake);
    // With the server stopped the connection is refused, which arrives as the "try again soon"
    // error.
    fake.stop();
    start(RequestKind::Post);
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_EQ(mainStatus(), u"Error: Try again soon."_s);

    // The space in it makes the address unusable, which gives the misconfigured-proxy error.
    Globals::CurrentProxyServer = u"my proxy"_s; // five characters or more: used as typed
    start(RequestKind::Post);
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_EQ(mainStatus(), u"Error: Proxy server may be misconfigured."_s);
    // Both failures' boxes are still queued because nothing took them after the first one.
    EXPECT_EQ(takeMessages().size(), 2);
}

// Usage from a reply's headers is recorded once, and the answer's estimate then adds nothing; a reply
// without counts is estimated.
TEST_F(ReplyHandlingTest, UsageFromAReply)
{
    FakeServer fake;
    useMakerServer(fake);
    // The usage file is read back from this folder, so the folder is made up front.
    ASSERT_TRUE(QDir().mkpath(DataFolders::appDataFolder()));
    const QString usageFile = DataFolders::appDataFolder() + u"/usage"_s;
    // Replies are queued in order: the first carries the model and an input count, the second only
    // the model.
    fake.enqueue(ServicePaths::ChatProxy,
                 {.headers = {{"X-Orvane-Model", "gpt-5.1"}, {"X-Orvane-Input-Tokens", "120"}}, .body = "Hi"});
    fake.enqueue(ServicePaths::ChatProxy, {.headers = {{"X-Orvane-Model", "gpt-5.1"}}, .body = "Hi"});
    start(RequestKind::Post);
    ASSERT_TRUE(waitForRequestsToEnd());
    const QString month = usage::currentMonth();
    // The header's 120 is recorded as the first count with the others 0, and the answer's estimate
    // adds no second line.
    EXPECT_EQ(readFile(usageFile), (month + u"\n0\ngpt-5.1|120|0|0\n"_s).toUtf8());
    EXPECT_FALSE(Globals::GotServerUsage);

    start(RequestKind::Post);
    ASSERT_TRUE(waitForRequestsToEnd());
    // The second reply has no counts, so an estimate for the model in force is added after the
    // recorded line.
    EXPECT_TRUE(readFile(usageFile).contains("\ngpt-5.1|120|0|0\ngpt-5.6-luna|")) << readFile(usageFile).toStdString();
    EXPECT_FALSE(Globals::GotServerUsage);
}

// A 200 reply goes where its kind says, and a held-back usage alert follows every one of them.
TEST_F(ReplyHandlingTest, DispatchByKind)
{
    ScopedTrustedTestCa trust;
    FakeServer fake(FakeServer::Mode::PlainAndTls);
    useMakerServer(fake);
    MainWin& main = MainWin::instance();

    {
        SCOPED_TRACE("GET");
        fake.enqueue(ServicePaths::NoticeFile, {.body = QUIET_NOTICE});
        // Disabled first, so the enabled state after the reply shows the notice handling released
        // Send.
        main.SendButton->setEnabled(false);
        holdAlert();
        start(RequestKind::Get, ServiceEndpoints::noticeFile());
        ASSERT_TRUE(waitForRequestsToEnd());
        EXPECT_EQ(Globals::UpdateInfo, QString::fromLatin1(QUIET_NOTICE).replace(u'\n', u'\r'));
        EXPECT_EQ(Globals::RequestType, RequestKind::Get);
        EXPECT_TRUE(main.SendButton->isEnabled());              // the notice parser released Send
        EXPECT_TRUE(Globals::PendingUsageAlertLevel.isEmpty()); // flushed
    }
    for (const bool startupDone : {false, true}) {
        SCOPED_TRACE(startupDone ? "DATE after start-up" : "DATE during start-up");
        // During start-up the date reply switches RequestCheck to repeating at 50; after start-up
        // it stays off at 200.
        Globals::InitialNetworkRequestsDone = startupDone;
        Globals::UpdateInfo.clear(); // a watchdog tick then finds nothing to do
        // Both timers start from known modes and periods, so the checks below show only what the
        // date handling changed.
        main.DateCheckTimer->setPeriod(600000);
        main.DateCheckTimer->setMode(ModeTimer::Repeating);
        main.RequestCheck->setMode(ModeTimer::Off);
        main.RequestCheck->setPeriod(200);
        fake.enqueue(ServicePaths::ServerDate, {.body = "2026-03-01"});
        holdAlert();
        start(RequestKind::Date, ServiceEndpoints::serverDate());
        ASSERT_TRUE(waitForRequestsToEnd());
        // The dashes in the body are dropped.
        EXPECT_EQ(Globals::ServerDate, u"20260301"_s);
        EXPECT_EQ(Globals::RequestType, RequestKind::Date);
        EXPECT_TRUE(Globals::PendingUsageAlertLevel.isEmpty());
        EXPECT_EQ(mainStatus(), QString());
        EXPECT_EQ(main.DateCheckTimer->mode(), ModeTimer::Off);
        EXPECT_EQ(main.RequestCheck->mode(), startupDone ? ModeTimer::Off : ModeTimer::Repeating);
        EXPECT_EQ(main.RequestCheck->period(), startupDone ? 200 : 50);
        // Turned off again so the second pass starts from the same state.
        main.RequestCheck->setMode(ModeTimer::Off);
    }
    {
        SCOPED_TRACE("IMAGE");
        fake.enqueue(ServicePaths::ImageTest, {.body = "\x89PNG"});
        holdAlert();
        start(RequestKind::Image, ServiceEndpoints::imageTest());
        ASSERT_TRUE(waitForRequestsToEnd());
        // The image window's reply handling has it: four bytes are no PNG.
        EXPECT_EQ(imageLine()->text(), u"The server did not return a valid PNG image."_s);
        EXPECT_TRUE(Globals::PendingUsageAlertLevel.isEmpty());
    }
    {
        SCOPED_TRACE("USAGEALERT");
        fake.enqueue(ServicePaths::UsageAlert, {.body = "ok"});
        holdAlert();
        start(RequestKind::UsageAlert, ServiceEndpoints::usageAlert());
        ASSERT_TRUE(waitForRequestsToEnd());
        // Unlike GET and DATE, which keep their kind after success, a usage alert reply clears it.
        EXPECT_EQ(Globals::RequestType, RequestKind::None);
        EXPECT_EQ(mainStatus(), QString());
        EXPECT_TRUE(Globals::PendingUsageAlertLevel.isEmpty()); // flushed
    }
    {
        SCOPED_TRACE("no kind");
        fake.enqueue("/x", {.body = "?"});
        holdAlert();
        // A reply with no kind gets the unhandled-type box, but the held alert is still flushed.
        start(RequestKind::None, fake.url(u"/x"_s, false));
        ASSERT_TRUE(waitForRequestsToEnd());
        EXPECT_EQ(takeMessages(), QStringList{u"Error: Unhandled request type."_s});
        EXPECT_TRUE(Globals::PendingUsageAlertLevel.isEmpty()); // flushed
    }
}

// During the endpoint test a request's stage gets "OK" or "FAIL" instead of the usual handling; the date
// and notice stages keep their handling and write what came.
TEST_F(ReplyHandlingTest, EndpointTestMarks)
{
    ScopedTrustedTestCa trust;
    FakeServer fake(FakeServer::Mode::PlainAndTls);
    useMakerServer(fake);
    DebugTools& tools = DebugTools::instance();
    struct Case {
        const char* name;
        QString stage;
        RequestKind kind;
        bool tls;
        QByteArray path;
        int status;
        QByteArray body;
        // Points at the DebugTools field that the case's stage writes, so one loop covers every
        // stage.
        QString DebugTools::*result;
        QString expected;
        bool testingAfter;
    };
    // The two date rows differ: over plain HTTP the written value has the dashes dropped, over TLS
    // it is the body as it came. Only the date and updates stages end the endpoint test, so their
    // testingAfter is false.
    const Case cases[] = {
        {"http fails", u"http"_s, RequestKind::Post, false, ServicePaths::ChatProxy, 500, "x",
         &DebugTools::ResponseHTTP, u"FAIL"_s, true},
        {"http works", u"http"_s, RequestKind::Post, false, ServicePaths::ChatProxy, 200, "x",
         &DebugTools::ResponseHTTP, u"OK"_s, true},
        {"https works", u"https"_s, RequestKind::Post, true, ServicePaths::ChatProxy, 200, "x",
         &DebugTools::ResponseHTTPS, u"OK"_s, true},
        {"dalle fails", u"dalle"_s, RequestKind::Image, false, ServicePaths::ImageTest, 404, "x",
         &DebugTools::ResponseDalle, u"FAIL"_s, true},
        {"date, plain", u"date"_s, RequestKind::Date, false, ServicePaths::ServerDate, 200, "2026-03-01",
         &DebugTools::ResponseDate, u"20260301"_s, false},
        {"date, TLS", u"date"_s, RequestKind::Date, true, ServicePaths::ServerDate, 200, "2026-03-01",
         &DebugTools::ResponseDate, u"2026-03-01"_s, false},
        {"updates", u"updates"_s, RequestKind::Get, false, ServicePaths::NoticeFile, 200, "a: 1\n",
         &DebugTools::ResponseUpdates, u"a: 1\n"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again on every case because the date and updates cases clear it.
        Globals::TestingInProgress = true;
        Globals::HttpsEnabled = c.tls;
        testrequests::stageStarted(c.stage);
        testrequests::markNextRequest(c.kind);
        // Cleared so a value left by the previous case cannot pass the check.
        tools.*c.result = QString();
        fake.enqueue(c.path, {.status = c.status, .body = c.body});
        messages.clear();
        start(c.kind, fake.url(QString::fromLatin1(c.path), c.tls), c.tls);
        ASSERT_TRUE(waitForRequestsToEnd());
        EXPECT_EQ(tools.*c.result, c.expected);
        EXPECT_EQ(Globals::TestingInProgress, c.testingAfter);
        // A marked reply shows no box, whether its stage passed or failed.
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(fake.requests().last().encrypted, c.tls);
        EXPECT_FALSE(Globals::ConversationHistory.contains(u"ChatGPT:"_s)); // a marked reply is not an answer
    }
}
