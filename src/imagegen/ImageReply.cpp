// An image reply stored and shown: the PNG check, the latest and previous files, the drawing.
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "imagegen/PictureCanvas.h"
#include "imagegen/core/Allowance.h"
#include "imagegen/core/ImageFiles.h"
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

namespace Globals {

void ParseImage(const QByteArray& body)
{
    ImageGenerateWin& window = ImageGenerateWin::instance();
    window.ImageGenerationStatus->setText(u"Rendering image..."_s);
    const auto turnAway = [&window] {
        RequestType = RequestKind::None;
        if (ImageGenMaxTokens > 0 || imagegen::allowanceLifted()) {
            window.GenerateImageButton->setEnabled(true);
            window.ImagePrompt->setEnabled(true);
            window.ImagePrompt->setFocus();
        }
    };
    if (!imagegen::isPng(body)) {
        window.ImageGenerationStatus->setText(u"The server did not return a valid PNG image."_s);
        turnAway();
        return;
    }
    // A signature over bytes that make no picture is no image: nothing is stored or spent, so it can't push
    // the last good image out of "Previous".
    const QImage picture = imagegen::readPicture(body);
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
    // Shown from the reply itself; the two files are written behind the window (a flush to disk takes
    // milliseconds). Should that fail, the stored images can't follow what is shown: Restore and Save go off.
    imagegen::storeNewImageLater(imagegen::storedImages(), body, &window, [](const QString& reason) {
        if (reason.isEmpty())
            return;
        Ui::MsgBox(u"The image file could not be created."_s);
        ImageGenerateWin& shown = ImageGenerateWin::instance();
        shown.RestorePreviousButton->setEnabled(false);
        shown.SaveImageButton->setEnabled(false);
    });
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

void CheckTempImageExists()
{
    const imagegen::ImageFiles files = imagegen::storedImages();
    imagegen::settleImageFiles(files);
    if (!QFileInfo(DataFolders::appDataFolder()).isDir() || !QFileInfo(files.tempFolder).isDir())
        return;
    ImageGenerateWin& window = ImageGenerateWin::instance();
    const auto show = [&window](const QString& path, bool latest) {
        if (!imagegen::isUsableImageFile(path))
            return false;
        const QImage picture = imagegen::openPicture(path);
        if (picture.isNull())
            return false;
        GeneratedImage = picture;
        LatestImageDisplayed = latest;
        window.SaveImageButton->setEnabled(true);
        window.RestorePreviousButton->setEnabled(true);
        RenderGeneratedImage(window.DummyCanvas, window.ImageCanvas, GeneratedImage);
        return true;
    };
    if (show(files.latest(), true) || show(files.previous(), false))
        return;
    window.ImageCanvas->clear();
}

void RenderGeneratedImage(PictureCanvas* sizing, PictureCanvas* target, const QImage& picture)
{
    if (picture.isNull())
        return;
    target->setPicture(picture, imagegen::fitRect(sizing->size(), picture.size()));
}

} // namespace Globals
