// The main window's handlers of its plain-HTTP client: what an answer means, by the kind of the request.
#include "app/MainWin.h"

#include "chat/ChatGlobals.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "imagegen/core/ImageFiles.h"
#include "platform/widgets/Fields.h"
#include "platform/widgets/MessageBox.h"
#include "platform/Text.h"
#include "service/ServiceGlobals.h"
#include "service/core/TestRequests.h"
#include "state/Globals.h"
#include "usage/UsageGlobals.h"
#include "webclient/core/BasicHTTP.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

QString twoPart(const QString& title, const QString& text) { return title + Globals::CR + Globals::CR + text; }

// The kind the client took when its request started.
RequestKind requestKind(const MainWin& win) { return win.HTTPSock->Kind; }

// The request's status line: the image window's for an image, else the main window's.
QLabel* statusLine(const MainWin& win)
{
    return requestKind(win) == RequestKind::Image ? ImageGenerateWin::instance().ImageGenerationStatus : win.Status;
}

// Clears the shared kind only while it is still this request's: a request started elsewhere since keeps its own.
void clearKind(const MainWin& win)
{
    if (Globals::RequestType == requestKind(win))
        Globals::RequestType = RequestKind::None;
}

// Whether the request is the endpoint test's: its answers are the test's alone, and the user's own requests
// are handled as usual while a test runs.
bool isTestRequest(const MainWin& win) { return win.HTTPSock->TestTag.isTest(); }

// A test request's answer counts while the stage that sent it still waits.
void storeTestAnswer(const MainWin& win, const QString& value, bool endsTesting)
{
    const testrequests::Tag& tag = win.HTTPSock->TestTag;
    if (!testrequests::isCurrent(tag))
        return;
    Globals::StoreTestResult(tag.stage, value);
    if (endsTesting)
        Globals::TestingInProgress = false;
}

// After a failed image: Generate and the prompt are back while images are left or the user pays, and the
// picture on show can still be saved.
void offerGenerateAgain(ImageGenerateWin& win)
{
    Globals::OfferShownImage();
    if (Globals::ImageGenMaxTokens > 0 || !Globals::APIKey.isEmpty() || !Globals::UserDalleEndpoint.isEmpty()) {
        win.GenerateImageButton->setEnabled(true);
        win.ImagePrompt->setEnabled(true);
        win.ImagePrompt->setFocus();
    }
}

} // namespace

void MainWin::HTTPSock_Cancelled() { Ready(); }

bool MainWin::HTTPSock_HandleRedirection(const QString& url)
{
    Status->setText(u"Redirecting..."_s);
    return !url.startsWith(u"http://"_s, Qt::CaseInsensitive);
}

void MainWin::HTTPSock_BadRedirection(const QString&)
{
    if (requestKind(*this) != RequestKind::Image || isTestRequest(*this))
        return;
    clearKind(*this);
    ImageGenerateWin& win = ImageGenerateWin::instance();
    win.ImageGenerationStatus->setText(u"Image request failed: redirect refused"_s);
    Ui::MsgBox(u"The image file could not be generated."_s);
    Globals::CheckTempImageExists();
    offerGenerateAgain(win);
}

void MainWin::HTTPSock_GotHeaders(int status, const HTTPHeaders& headers, bool interim, bool headDone)
{
    if (!interim)
        Globals::LastResponseHeaders = headers.Text();
    if (headDone) {
        Status->setText(u"Headers Received!"_s);
        Ui::SetText(ConversationField,
                    u"Code: "_s + QString::number(status) + Globals::CR + headers.Text().remove(u'\n'));
        Ready();
    }
}

void MainWin::HTTPSock_ProgressChange(const QString& text) { statusLine(*this)->setText(text); }

void MainWin::HTTPSock_OperationError(const QString& message, bool)
{
    statusLine(*this)->setText(u"Proxy Error: "_s + message);
    if (requestKind(*this) == RequestKind::Image && !isTestRequest(*this))
        Globals::OfferShownImage();
    clearKind(*this);
}

void MainWin::HTTPSock_TCPError(int code)
{
    if (isTestRequest(*this))
        return;
    if (requestKind(*this) == RequestKind::Image) {
        // The deadline that ends a server dripping its answer is said in words; other codes as they are.
        ImageGenerateWin::instance().ImageGenerationStatus->setText(
            HTTPSock->TimedOut ? u"Image request failed: the image server took too long to respond."_s
                               : u"TCP Error: "_s + QString::number(code));
        Globals::OfferShownImage();
    } else if (code == -3162) {
        Ui::MsgBox(twoPart(u"The server was unreachable"_s, u"Please check your internet connection."_s));
        Status->setText(u"Error: Check Internet Connection."_s);
    } else {
        Status->setText(u"TCP Error: "_s + QString::number(code));
    }
    clearKind(*this);
}

void MainWin::HTTPSock_FileReceived(const QString&, const QString& file, bool)
{
    if (requestKind(*this) != RequestKind::Image)
        return;
    clearKind(*this);
    if (isTestRequest(*this)) {
        QFile::remove(file);
        storeTestAnswer(*this, u"OK"_s, true);
        Ready();
        return;
    }
    ImageGenerateWin& win = ImageGenerateWin::instance();
    win.ImageGenerationStatus->setText(u"Rendering image..."_s);
    // The download's file only carries the reply: the two kept images change once it is accepted, so a refused
    // reply leaves both as they were.
    const QFileInfo info(file);
    const bool whole = !file.isEmpty() && info.isFile() && info.size() >= 8;
    const bool png = whole && BasicHTTP::LooksLikePng(file);
    QByteArray body;
    if (png && info.size() <= HTTPSock->MaxBodySize) {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            body = in.readAll();
    }
    if (!file.isEmpty())
        QFile::remove(file);
    Ready();
    if (!whole) {
        Ui::MsgBox(u"The image file could not be created."_s);
        Globals::CheckTempImageExists();
        return;
    }
    const auto refuse = [] {
        Ui::MsgBox(u"The image file could not be generated."_s);
        ImageGenerateWin::instance().ImageGenerationStatus->setText(QString());
        Globals::CheckTempImageExists();
    };
    if (body.isEmpty()) {
        refuse();
        return;
    }
    // The allowance counts every image made without the user's own key, including one whose key stayed
    // at home because it could not travel encrypted.
    const bool spendsAllowance =
        (Globals::APIKey.isEmpty() || HTTPSock->KeyWithheld) && Globals::UserDalleEndpoint.isEmpty();
    // Decoded behind the window, a large picture taking seconds.
    imagegen::readPictureLater(body, &win, [body, refuse, spendsAllowance](const QImage& picture) {
        if (picture.isNull()) {
            refuse();
            return;
        }
        ImageGenerateWin& shown = ImageGenerateWin::instance();
        // Spent before the image is stored: the writer works in turn, so no crash leaves a free stored image.
        if (spendsAllowance)
            Globals::UpdateImageGenTokens();
        Globals::StoreImageReply(body, "PNG ");
        Globals::GeneratedImage = picture;
        Globals::RenderGeneratedImage(shown.DummyCanvas, shown.ImageCanvas, picture);
        shown.SaveImageButton->setEnabled(true);
        shown.RestorePreviousButton->setEnabled(true);
        Globals::LatestImageDisplayed = true;
        shown.ImageGenerationStatus->setText(QString());
        Globals::RecordImageGenerationUsage();
        if (spendsAllowance)
            shown.ImageGenTokens->setText(QString::number(Globals::ImageGenMaxTokens));
    });
}

void MainWin::HTTPSock_ProtocolError(int status, const HTTPHeaders&, const QString& content, const QString&)
{
    if (isTestRequest(*this))
        return;
    const RequestKind kind = requestKind(*this);
    if (kind == RequestKind::Image) {
        clearKind(*this);
        ImageGenerateWin& win = ImageGenerateWin::instance();
        win.ImageGenerationStatus->setText(u"Image request failed: "_s + QString::number(status));
        offerGenerateAgain(win);
        return;
    }
    Ui::Beep();
    const QString code = QString::number(status);
    QString box, line;
    bool clearsKind = false;
    switch (status) {
    case 429:
        box = twoPart(u"OpenAI API overloaded."_s,
                      u"OpenAI's API is currently overloaded for this AI model. Please try again soon."_s);
        line = u"OpenAI API overloaded."_s;
        break;
    case 400:
        box = twoPart(u"Couldn't retrieve a response."_s, content);
        line = u"Couldn't retrieve response."_s;
        break;
    case 504:
        box = twoPart(u"Server Timeout"_s, u"The OpenAi API took too long to respond and the connection timed out."_s);
        line = u"Couldn't retrieve response."_s;
        break;
    case 500:
        box = twoPart(u"A Server Error Occurred"_s,
                      u"Something unexpected happened with the server's response. Please let Brackwell SW know if "
                      "this issue persists."_s +
                          Globals::CR + Globals::CR + u"Error: "_s + content);
        line = u"Server Error: 500"_s;
        break;
    case -3162:
        box = twoPart(u"The server was unreachable"_s, u"Please check your internet connection."_s);
        line = u"Error: Check Internet Connection."_s;
        break;
    default:
        if (kind == RequestKind::Date) {
            box = twoPart(u"Something went wrong.."_s, u"The date/time service is not available."_s);
            line = u"Date/Time service unavailable. "_s + code;
            clearsKind = true;
        } else {
            box = twoPart(u"An error occured while waiting for a response."_s,
                          content + Globals::CR + Globals::CR +
                              u"If you are using a custom proxy server, please ensure the address is correct."_s);
            line = u"Unknown Network Error: "_s + code;
        }
        break;
    }
    Ui::MsgBox(box);
    Status->setText(line);
    if (clearsKind)
        clearKind(*this);
}

void MainWin::HTTPSock_PageReceived(const QString&, const QByteArray& content, bool)
{
    const RequestKind kind = requestKind(*this);
    if (kind != RequestKind::Image)
        Globals::RecordAPIUsageFromHeaders(Globals::LastResponseHeaders);
    Globals::LastResponseHeaders.clear();
    if (kind == RequestKind::Image) {
        clearKind(*this);
        if (isTestRequest(*this)) {
            storeTestAnswer(*this, u"OK"_s, true);
            return;
        }
        Globals::ParseImage(content);
        Ready();
        return;
    }
    const QString text = QString::fromUtf8(content);
    if (kind == RequestKind::Date) {
        Globals::ServerDate = QString(text).remove(u'-');
        Globals::UpdateRecordedDate();
        if (Globals::NoticeSettled())
            Globals::InitialNetworkRequestsDone = true;
        Globals::TryStartupUsageCheck();
        if (isTestRequest(*this))
            storeTestAnswer(*this, Globals::ServerDate, true);
    } else if (kind == RequestKind::TokenPw) {
        Globals::RemoteTokenPW = text;
        Globals::RemoteImageTokenPWReady();
    } else if (kind == RequestKind::UsageAlert) {
        clearKind(*this);
        Status->setText(QString());
    } else {
        if (isTestRequest(*this) && Text::equals(HTTPSock->TestTag.stage, u"http")) {
            storeTestAnswer(*this, u"OK"_s, false);
            return;
        }
        Globals::ParseResponse(content);
    }
    Ready();
}
