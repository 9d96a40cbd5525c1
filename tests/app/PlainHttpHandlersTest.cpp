// The main window's handlers of its plain-HTTP client: what each ending shows, spends and leaves behind.
#include "FakeServer.h"
#include "OrvaneTest.h"

#include "QuietMainWin.h"
#include "imagegen/ImageGenerateWin.h"
#include "service/DebugTools.h"
#include "service/core/TestRequests.h"
#include "settings/PreferencesWindow.h"
#include "state/Globals.h"
#include "webclient/core/BasicHTTP.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

class PlainHttpHandlersTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        win = &quietMainWin();
        image = &ImageGenerateWin::instance();
        win->HTTPSock->Kind = RequestKind::Image;
        Globals::RequestType = RequestKind::Image;
    }

    MainWin* win{};
    ImageGenerateWin* image{};
};

} // namespace

// A request started elsewhere in the meantime keeps its own kind.
TEST_F(PlainHttpHandlersTest, OnlyThisRequestsKindIsCleared)
{
    Globals::RequestType = RequestKind::Post;
    win->HTTPSock_OperationError(u"Bad URL!"_s, true);
    EXPECT_EQ(image->ImageGenerationStatus->text(), u"Proxy Error: Bad URL!"_s);
    EXPECT_EQ(Globals::RequestType, RequestKind::Post);
    win->SendButton->setText(u"Cancel"_s);
    win->HTTPSock_Cancelled();
    EXPECT_EQ(win->SendButton->text(), u"Send"_s);
}

TEST_F(PlainHttpHandlersTest, FailuresByKind)
{
    // An image request's refusal: its status line only, Generate back when images are left.
    for (const int left : {0, 3}) {
        Globals::ImageGenMaxTokens = left;
        Globals::RequestType = RequestKind::Image;
        image->GenerateImageButton->setEnabled(false);
        win->HTTPSock_ProtocolError(404, {}, {}, {});
        EXPECT_EQ(image->ImageGenerationStatus->text(), u"Image request failed: 404"_s);
        EXPECT_EQ(image->GenerateImageButton->isEnabled(), left > 0);
        EXPECT_EQ(Globals::RequestType, RequestKind::None);
    }
    Globals::RequestType = RequestKind::Image;
    win->HTTPSock_TCPError(-3162);
    EXPECT_EQ(image->ImageGenerationStatus->text(), u"TCP Error: -3162"_s);
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(takeMessages().isEmpty());

    // Other kinds: a beep, a box, the main window's status line.
    win->HTTPSock->Kind = RequestKind::Post;
    Globals::RequestType = RequestKind::Post;
    win->HTTPSock_ProtocolError(500, {}, u"boom"_s, {});
    EXPECT_EQ(beeps, 1);
    const QStringList boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(u"A Server Error Occurred\r\r"_s));
    EXPECT_TRUE(boxes[0].endsWith(u"\r\rError: boom"_s));
    EXPECT_EQ(win->Status->text(), u"Server Error: 500"_s);
    EXPECT_EQ(Globals::RequestType, RequestKind::Post);
    win->HTTPSock_TCPError(-3162);
    EXPECT_EQ(takeMessages(), QStringList{u"The server was unreachable\r\rPlease check your internet connection."_s});
    EXPECT_EQ(win->Status->text(), u"Error: Check Internet Connection."_s);
    EXPECT_EQ(Globals::RequestType, RequestKind::None);

    // Errors of the endpoint test's own requests change nothing.
    win->HTTPSock->TestTag = {u"http"_s, 1};
    Globals::RequestType = RequestKind::Post;
    win->HTTPSock_ProtocolError(500, {}, u"boom"_s, {});
    win->HTTPSock_TCPError(102);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Globals::RequestType, RequestKind::Post);
}

// An image the endpoint test asked for answers its stage and is not shown; the user's own image arriving while
// a test runs is the user's.
TEST_F(PlainHttpHandlersTest, TestAnswersAndTheUsersOwn)
{
    DebugTools& tools = DebugTools::instance();
    Globals::TestingInProgress = true;
    testrequests::stageStarted(u"dalle"_s);
    testrequests::markNextRequest(RequestKind::Image);
    win->HTTPSock->TestTag = testrequests::takeTag(RequestKind::Image);
    image->ImageGenerationStatus->clear();
    win->HTTPSock_PageReceived(u"image/png"_s, "not an image", false);
    EXPECT_EQ(tools.ResponseDalle, u"OK"_s);
    EXPECT_FALSE(Globals::TestingInProgress);
    EXPECT_EQ(image->ImageGenerationStatus->text(), QString());

    // The same answer to the user's request: the image window's reply handling has it.
    tools.ResponseDalle.clear();
    Globals::TestingInProgress = true;
    win->HTTPSock->TestTag = testrequests::takeTag(RequestKind::Image);
    Globals::RequestType = RequestKind::Image;
    win->HTTPSock_PageReceived(u"image/png"_s, "not an image", false);
    EXPECT_EQ(tools.ResponseDalle, QString());
    EXPECT_TRUE(Globals::TestingInProgress);
    EXPECT_EQ(image->ImageGenerationStatus->text(), u"The server did not return a valid PNG image."_s);
    testrequests::testEnded();
}

TEST_F(PlainHttpHandlersTest, RedirectsAndHeaders)
{
    EXPECT_FALSE(win->HTTPSock_HandleRedirection(u"HTTP://a.example/x"_s));
    EXPECT_TRUE(win->HTTPSock_HandleRedirection(u"https://a.example/x"_s));
    EXPECT_EQ(win->Status->text(), u"Redirecting..."_s);

    HTTPHeaders headers;
    headers.Add("X-Usage-Model", "m");
    win->SendButton->setText(u"Cancel"_s);
    win->HTTPSock_GotHeaders(100, headers, true, false);
    EXPECT_EQ(Globals::LastResponseHeaders, QString());
    win->HTTPSock_GotHeaders(200, headers, false, true);
    EXPECT_EQ(Globals::LastResponseHeaders, u"X-Usage-Model: m\r\n"_s);
    EXPECT_EQ(win->Status->text(), u"Headers Received!"_s);
    EXPECT_EQ(win->ConversationField->toPlainText(), u"Code: 200\nX-Usage-Model: m\n"_s);
    EXPECT_EQ(win->SendButton->text(), u"Send"_s);
}

// The client reads what the windows show once its connection is up: the image window's prompt and size for an
// image, the settings window's model for a chat.
TEST_F(PlainHttpHandlersTest, RequestsTakeWhatTheWindowsShow)
{
    FakeServer fake;
    fake.setFallback({.hold = true});
    image->ImagePrompt->setText(u"a \"red\" fox"_s);
    image->sizeMenu->setCurrentIndex(3);
    win->HTTPSock->Get(fake.url(u"/image/"_s));
    ASSERT_TRUE(fake.waitForRequests(1));
    EXPECT_EQ(fake.requests()[0].header("Prompt"), QByteArray("a \"red\" fox"));
    EXPECT_EQ(fake.requests()[0].header("Size"), QByteArray("256x256"));
    EXPECT_EQ(fake.requests()[0].body, QByteArray(R"({"prompt": "a \"red\" fox", "n": 1, "size": "256x256"})"));
    win->HTTPSock->Stop();

    Globals::RequestType = RequestKind::Post;
    QComboBox* models = PreferencesWindow::instance().aiModelInput;
    models->addItem(u"ChatGPT 5"_s);
    models->setCurrentText(u"ChatGPT 5"_s);
    win->HTTPSock->Get(fake.url(u"/chat/"_s));
    ASSERT_TRUE(fake.waitForRequests(2));
    EXPECT_EQ(fake.requests()[1].header("AI-Model"), QByteArray("gpt-5"));
    EXPECT_EQ(Globals::CurrentAiModel, u"gpt-5"_s);
    win->HTTPSock->Stop();
}
