// An image reply stored and shown: the PNG check, the latest and previous files, the drawing.
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "imagegen/PictureCanvas.h"
#include "imagegen/core/Allowance.h"
#include "imagegen/core/ImageFiles.h"
#include "platform/Files.h"
#include "platform/widgets/MessageBox.h"
#include "settings/core/DataFolders.h"
#include "state/Globals.h"
#include "usage/UsageGlobals.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace imagegen {

ImageFiles storedImages() { return {DataFolders::tempDataFolder()}; }

} // namespace imagegen

namespace {

// A reply that brings no image: Generate and the prompt are back while images are left or the user pays, and
// the picture on show can still be saved.
void turnAway()
{
    Globals::RequestType = RequestKind::None;
    Globals::OfferShownImage();
    ImageGenerateWin& window = ImageGenerateWin::instance();
    if (Globals::ImageGenMaxTokens > 0 || imagegen::allowanceLifted()) {
        window.GenerateImageButton->setEnabled(true);
        window.ImagePrompt->setEnabled(true);
        window.ImagePrompt->setFocus();
    }
}

void showReply(const QByteArray& body, const QImage& picture)
{
    using namespace Globals;
    ImageGenerateWin& window = ImageGenerateWin::instance();
    // A signature over bytes that make no picture is no image: nothing is stored or spent, so it can't push
    // the last good image out of "Previous".
    if (picture.isNull()) {
        Ui::MsgBox(u"The image file could not be generated."_s);
        window.ImageGenerationStatus->clear();
        turnAway();
        return;
    }

    // The allowance is spent before the image is stored: the writer works in turn, so no crash leaves a stored
    // image that cost nothing.
    const bool spends = !imagegen::allowanceLifted();
    if (spends)
        UpdateImageGenTokens();
    StoreImageReply(body, QByteArray());
    GeneratedImage = picture;
    RecordEstimatedImageUsage(window.ImagePrompt->text());
    RenderGeneratedImage(window.DummyCanvas, window.ImageCanvas, GeneratedImage);
    if (body.size() > 200) {
        window.SaveImageButton->setEnabled(true);
        window.RestorePreviousButton->setEnabled(true);
        LatestImageDisplayed = true;
    }
    window.ImageGenerationStatus->clear();
    if (spends)
        window.ImageGenTokens->setText(QString::number(ImageGenMaxTokens));
}

} // namespace

namespace Globals {

void ParseImage(const QByteArray& body)
{
    ImageGenerateWin& window = ImageGenerateWin::instance();
    window.ImageGenerationStatus->setText(u"Rendering image..."_s);
    if (!imagegen::isPng(body)) {
        window.ImageGenerationStatus->setText(u"The server did not return a valid PNG image."_s);
        turnAway();
        return;
    }
    // Decoded behind the window, a large picture taking seconds; the reply is handled once it is.
    imagegen::readPictureLater(body, &window, [body](const QImage& picture) { showReply(body, picture); });
}

void StoreImageReply(const QByteArray& body, const QByteArray& fileType)
{
    // Shown from the reply itself; the two files are written behind the window (a flush to disk takes
    // milliseconds). Should that fail, the stored images can't follow what is shown: Restore and Save go off.
    const imagegen::ImageFiles files = imagegen::storedImages();
    imagegen::storeNewImageLater(files, body, &ImageGenerateWin::instance(), [files, fileType](const QString& reason) {
        // Told once while the disk stays full, as every failed write is: again only after one succeeded.
        if (reason.isEmpty()) {
            ImageStoreFailureTold = false;
            if (!fileType.isEmpty())
                Files::setTypeAndCreator(files.latest(), fileType, "ogle");
            return;
        }
        if (!std::exchange(ImageStoreFailureTold, true))
            Ui::MsgBox(u"The image file could not be created."_s);
        ImageGenerateWin& shown = ImageGenerateWin::instance();
        shown.RestorePreviousButton->setEnabled(false);
        shown.SaveImageButton->setEnabled(false);
    });
}

void OfferShownImage()
{
    if (GeneratedImage.isNull())
        return;
    // A store still queued leaves an image there: no need to wait for its flush.
    const imagegen::ImageFiles files = imagegen::storedImages();
    if (!imagegen::isUsableImageFile(files.latest()) && !imagegen::isUsableImageFile(files.previous()) &&
        !imagegen::imageFilesPending(files))
        return;
    ImageGenerateWin& window = ImageGenerateWin::instance();
    window.SaveImageButton->setEnabled(true);
    window.RestorePreviousButton->setEnabled(true);
}

void CheckTempImageExists()
{
    const imagegen::ImageFiles files = imagegen::storedImages();
    if (!QFileInfo(DataFolders::appDataFolder()).isDir() || !QFileInfo(files.tempFolder).isDir())
        return;
    // Decoded behind the window, once the writer is done with the files: a stored picture can be as large as a
    // reply.
    ImageGenerateWin* asked = &ImageGenerateWin::instance();
    imagegen::openStoredPictureLater(files, asked, [asked](const QImage& picture, bool latest) {
        // A window closed meanwhile waits only to be deleted: neither it nor a new one is touched.
        if (ImageGenerateWin::existing() != asked)
            return;
        ImageGenerateWin& window = *asked;
        if (picture.isNull()) {
            window.ImageCanvas->clear();
            return;
        }
        GeneratedImage = picture;
        LatestImageDisplayed = latest;
        window.SaveImageButton->setEnabled(true);
        window.RestorePreviousButton->setEnabled(true);
        RenderGeneratedImage(window.DummyCanvas, window.ImageCanvas, GeneratedImage);
    });
}

void RenderGeneratedImage(PictureCanvas* sizing, PictureCanvas* target, const QImage& picture)
{
    if (picture.isNull())
        return;
    target->setPicture(picture, imagegen::fitRect(sizing->size(), picture.size()));
}

} // namespace Globals
