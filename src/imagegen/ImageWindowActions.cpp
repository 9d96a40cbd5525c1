// What the image window does: its preparation, the prompt rule, Generate, the test image, and showing the
// stored image when it opens, activates and resizes.
#include "app/MainGlobals.h"
#include "app/MainWin.h"
#include "appearance/AppearanceGlobals.h"
#include "chat/RequestSockets.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "imagegen/PictureCanvas.h"
#include "imagegen/core/Allowance.h"
#include "imagegen/core/ImageRequest.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"
#include "settings/ApiKey.h"
#include "state/Globals.h"
#include "webclient/core/BasicHTTP.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString NO_TOKENS = u"No tokens remaining"_s;

// The images left, and what follows from them and from the key: the count shown or hidden, Generate and the
// prompt.
void showAllowance()
{
    const int left = Globals::GetImageGenTokens();
    const bool own = imagegen::allowanceLifted();
    ImageGenerateWin& window = ImageGenerateWin::instance();
    window.TokensRemainingLabel->setVisible(!own);
    window.TokensRemainingLabel->setEnabled(!own);
    window.ImageGenTokens->setVisible(!own);
    window.ImageGenTokens->setEnabled(!own);
    if (!own)
        window.ImageGenTokens->setText(QString::number(left));
    if (left > 0 || own) {
        window.GenerateImageButton->setEnabled(true);
        window.ImagePrompt->setEnabled(true);
        if (Text::equals(window.ImagePrompt->text(), NO_TOKENS))
            window.ImagePrompt->clear();
    } else {
        window.GenerateImageButton->setEnabled(false);
        window.ImagePrompt->setText(NO_TOKENS);
        window.ImagePrompt->setEnabled(false);
    }
}

} // namespace

namespace Globals {

void InitialiseImageGenWin()
{
    // A window opened here shows the stored image from its own open step: asked again, the picture would be
    // decoded twice (the largest takes seconds, and twice its memory while both are held).
    const bool opening = ImageGenerateWin::existing() == nullptr;
    ImageGenerateWin& window = ImageGenerateWin::instance();
    // Whether the user pays for images follows the key: a window shown before the keyring answered has its
    // allowance set up again once it has (the stored image is the same whatever the key).
    if (!settings::apikey::isKnown())
        settings::apikey::whenKnown(&window, [] { showAllowance(); });
    if (!opening)
        CheckTempImageExists();
    showAllowance();
}

QString SetImageSize() { return imagegen::imageSize(ImageGenerateWin::instance().sizeMenu->currentText(), APIKey); }

} // namespace Globals

void ImageGenerateWin::ImagePrompt_TextChange()
{
    const int left = Globals::GetImageGenTokens();
    GenerateImageButton->setEnabled((!ImagePrompt->text().isEmpty() && left > 0) || imagegen::allowanceLifted());
}

void ImageGenerateWin::GenerateImageButton_Action()
{
    using namespace Globals;
    // The plain-HTTP client fetches one image at a time; a second start would cut the first one short. The
    // user sees why nothing starts: the image still on its way ends (by its deadline at the latest) first.
    // No image goes out without the user's key, nor spends the free allowance because the key looked empty,
    // nor goes to an image address not settled yet: before the keyring has answered and the one-second
    // start-up step has run, the request waits for them.
    if (Globals::DeferUntilStartupSettled(this, [this] { GenerateImageButton_Action(); })) {
        ImageGenerationStatus->setText(u"Connecting..."_s);
        return;
    }
    const bool plainRoad = UserDalleEndpoint.isEmpty() && !HttpsEnabled;
    if (plainRoad && MainWin::instance().HTTPSock->isBusy()) {
        ImageGenerationStatus->setText(u"Still waiting for the previous image..."_s);
        return;
    }
    GotServerUsage = false;
    RequestType = RequestKind::Image;
    SaveImageButton->setEnabled(false);
    RestorePreviousButton->setEnabled(false);
    ImageGenerationStatus->setText(u"Connecting..."_s);
    QObject* app = QCoreApplication::instance();
    if (!UserDalleEndpoint.isEmpty()) {
        // The user's own endpoint, with the scheme the user gave it: TLS for https, whatever the probe of
        // the maker's host found.
        (new MyHTTPSocket(app))->GenerateImage();
    } else if (HttpsEnabled) {
        (new HTTPSSocket(app))->GenerateImage();
    } else {
        MainWin::instance().HTTPSock->Get(ProxyImageGeneration);
    }
}

void ImageGenerateWin::TestImage_Action()
{
    if (Globals::DeferUntilStartupSettled(this, [this] { TestImage_Action(); }))
        return;
    Globals::RequestType = RequestKind::Image;
    QObject* app = QCoreApplication::instance();
    RequestSocket* socket = Globals::HttpsEnabled ? static_cast<RequestSocket*>(new HTTPSSocket(app))
                                                  : static_cast<RequestSocket*>(new MyHTTPSocket(app));
    socket->GetURL(ServiceEndpoints::imageTest());
}

void ImageGenerateWin::Event_Open()
{
    if (!Text::equals(Globals::Language, u"English"_s))
        HandleLanguage();
    Globals::CheckTempImageExists();
}

void ImageGenerateWin::ApplyCurrentState()
{
    Globals::ApplyAppearance(*this, appearance::WindowId::ImageGenerateWin);
    // The images left, as the settings' start-up step last read them.
    if (Globals::AppValidationDone)
        ImageGenTokens->setText(QString::number(Globals::ImageGenMaxTokens));
}

void ImageGenerateWin::Event_Activate()
{
    if (!Globals::GeneratedImage.isNull())
        Globals::RenderGeneratedImage(DummyCanvas, ImageCanvas, Globals::GeneratedImage);
}

void ImageGenerateWin::Event_Resized()
{
    Globals::RenderGeneratedImage(DummyCanvas, ImageCanvas, Globals::GeneratedImage);
}
