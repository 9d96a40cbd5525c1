// The main window's handlers of its plain-HTTP client: what each ending shows, spends and leaves behind.
#include "OrvaneTest.h"

#include "CallLog.h"
#include "MainWinTestSupport.h"
#include "imagegen/ImageGenerateWin.h"
#include "state/Globals.h"
#include "webclient/BasicHTTP.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray smallPng()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class PlainHttpHandlersTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        win = &quietMainWin();
        image = &ImageGenerateWin::instance();
        win->HTTPSock->RequestKind = u"IMAGE"_s;
        Globals::RequestType = u"IMAGE"_s;
        file = tempFolder() + u"/TemporaryImage.png"_s;
    }

    qsizetype count(const QString& call) const { return log.calls.count(call); }

    MainWin* win{};
    ImageGenerateWin* image{};
    QString file;
    CallLog::Listener log;
};

} // namespace

TEST_F(PlainHttpHandlersTest, ImageFileReceived)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        QString key;
        bool keyWithheld;
        QStringList boxes;
        QString status;
        bool fileKept;
        bool shown;
        bool counted; // usage recorded and, for a keyless request, one image spent
        bool spent;
    };
    const QString notShown = u"The image was received but could not be displayed."_s + u"\r\r"_s +
                             u"It may need more memory to preview. You can still use Save Image."_s;
    const Row rows[] = {
        {"short file",
         "\x89PNG",
         {},
         false,
         {u"The image file could not be created."_s},
         u"Rendering image..."_s,
         false,
         false,
         false,
         false},
        {"error page",
         "<html>Bad Gateway</html>",
         {},
         false,
         {u"The image file could not be generated."_s},
         {},
         true,
         false,
         false,
         false},
        {"signature only", QByteArray("\x89PNG????garbage", 15), {}, false, {notShown}, {}, true, false, true, true},
        {"image without a key", smallPng(), {}, false, {}, {}, true, true, true, true},
        {"image with the user's key", smallPng(), u"sk-key"_s, false, {}, {}, true, true, true, false},
        {"image whose key stayed home", smallPng(), u"sk-key"_s, true, {}, {}, true, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(row.bytes);
        out.close();
        Globals::APIKey = row.key;
        win->HTTPSock->KeyWithheld = row.keyWithheld;
        win->HTTPSock->RequestKind = u"IMAGE"_s;
        Globals::RequestType = u"image"_s;
        Globals::GeneratedImage = QImage();
        log.calls.clear();

        win->HTTPSock_FileReceived(u"image/png"_s, file, false);

        EXPECT_EQ(takeMessages(), row.boxes);
        EXPECT_EQ(image->ImageGenerationStatus->text(), row.status);
        EXPECT_EQ(QFile::exists(file), row.fileKept);
        EXPECT_EQ(!Globals::GeneratedImage.isNull(), row.shown);
        EXPECT_EQ(count(u"RecordImageGenerationUsage"_s), row.counted ? 1 : 0);
        EXPECT_EQ(count(u"UpdateImageGenTokens"_s), row.spent ? 1 : 0);
        EXPECT_EQ(count(u"CheckTempImageExists"_s), row.counted ? 0 : 1);
        EXPECT_EQ(count(u"FlushPendingUsageAlert"_s), 1) << "Ready runs once";
        EXPECT_EQ(Globals::RequestType, QString());
    }
}

// A request started elsewhere in the meantime keeps its own kind.
TEST_F(PlainHttpHandlersTest, OnlyThisRequestsKindIsCleared)
{
    Globals::RequestType = u"POST"_s;
    win->HTTPSock_OperationError(u"Bad URL!"_s, true);
    EXPECT_EQ(image->ImageGenerationStatus->text(), u"Proxy Error: Bad URL!"_s);
    EXPECT_EQ(Globals::RequestType, u"POST"_s);
    win->HTTPSock_Cancelled();
    EXPECT_EQ(count(u"FlushPendingUsageAlert"_s), 1);
}

TEST_F(PlainHttpHandlersTest, FailuresByKind)
{
    // An image request's refusal: its status line only, Generate back when images are left.
    for (const int left : {0, 3}) {
        Globals::ImageGenMaxTokens = left;
        Globals::RequestType = u"IMAGE"_s;
        image->GenerateImageButton->setEnabled(false);
        win->HTTPSock_ProtocolError(404, {}, {}, {});
        EXPECT_EQ(image->ImageGenerationStatus->text(), u"Image request failed: 404"_s);
        EXPECT_EQ(image->GenerateImageButton->isEnabled(), left > 0);
        EXPECT_EQ(Globals::RequestType, QString());
    }
    Globals::RequestType = u"IMAGE"_s;
    win->HTTPSock_TCPError(-3162);
    EXPECT_EQ(image->ImageGenerationStatus->text(), u"TCP Error: -3162"_s);
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(takeMessages().isEmpty());

    // Other kinds: a beep, a box, the main window's status line.
    win->HTTPSock->RequestKind = u"POST"_s;
    Globals::RequestType = u"POST"_s;
    win->HTTPSock_ProtocolError(500, {}, u"boom"_s, {});
    EXPECT_EQ(beeps, 1);
    const QStringList boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(u"A Server Error Occurred\r\r"_s));
    EXPECT_TRUE(boxes[0].endsWith(u"\r\rError: boom"_s));
    EXPECT_EQ(win->Status->text(), u"Server Error: 500"_s);
    EXPECT_EQ(Globals::RequestType, u"POST"_s);
    win->HTTPSock_TCPError(-3162);
    EXPECT_EQ(takeMessages(), QStringList{u"The server was unreachable\r\rPlease check your internet connection."_s});
    EXPECT_EQ(win->Status->text(), u"Error: Check Internet Connection."_s);
    EXPECT_EQ(Globals::RequestType, QString());

    // While the endpoint test runs, errors change nothing.
    Globals::TestingInProgress = true;
    Globals::RequestType = u"POST"_s;
    win->HTTPSock_ProtocolError(500, {}, u"boom"_s, {});
    win->HTTPSock_TCPError(102);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Globals::RequestType, u"POST"_s);
}

TEST_F(PlainHttpHandlersTest, RedirectsAndHeaders)
{
    EXPECT_FALSE(win->HTTPSock_HandleRedirection(u"HTTP://a.example/x"_s));
    EXPECT_TRUE(win->HTTPSock_HandleRedirection(u"https://a.example/x"_s));
    EXPECT_EQ(win->Status->text(), u"Redirecting..."_s);

    HTTPHeaders headers;
    headers.Add("X-Usage-Model", "m");
    win->HTTPSock_GotHeaders(100, headers, true, false);
    EXPECT_EQ(Globals::LastResponseHeaders, QString());
    win->HTTPSock_GotHeaders(200, headers, false, true);
    EXPECT_EQ(Globals::LastResponseHeaders, u"X-Usage-Model: m\r\n"_s);
    EXPECT_EQ(win->Status->text(), u"Headers Received!"_s);
    EXPECT_EQ(win->ConversationField->toPlainText(), u"Code: 200\nX-Usage-Model: m\n"_s);
    EXPECT_EQ(count(u"FlushPendingUsageAlert"_s), 1);
}
