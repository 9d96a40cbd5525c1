// Save Image and Restore Previous: a copy of the stored PNG the window shows, and the switch between the
// latest and the previous image.
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "imagegen/core/ImageFiles.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/MessageBox.h"
#include "settings/core/DataFolders.h"
#include "state/Globals.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

void saveError(const QString& message) { Ui::MsgBox(u"Error\r\r"_s + message); }

} // namespace

void ImageGenerateWin::SaveImageButton_Action()
{
    using namespace Globals;
    const imagegen::ImageFiles files{DataFolders::tempDataFolder()};
    imagegen::settleImageFiles(files);
    const bool showsPrevious = !LatestImageDisplayed && QFileInfo(files.previousFolder()).isDir();
    QString source = showsPrevious ? files.previous() : files.latest();
    if (!imagegen::isUsableImageFile(source))
        source = showsPrevious ? files.latest() : files.previous();
    if (!imagegen::isUsableImageFile(source))
        return saveError(u"Couldn't find the generated image."_s);

    const QString chosen = FileDialogs::SaveFileName(this, u"Filename"_s, u"PNG Files (*.png);;All Files (*)"_s);
    if (!chosen.isEmpty()) {
        const QFileInfo chosenInfo(chosen);
        if (chosenInfo.fileName().isEmpty() || !chosenInfo.dir().exists()) {
            saveError(u"Couldn't create the save file."_s);
        } else if (!imagegen::saveImageCopy(source, imagegen::savedImagePath(chosen)).isEmpty()) {
            saveError(u"Couldn't save the generated image."_s);
        }
    }
    if (GeneratedImage.isNull())
        GeneratedImage = imagegen::openPicture(source);
    if (!GeneratedImage.isNull())
        RenderGeneratedImage(DummyCanvas, ImageCanvas, GeneratedImage);
}

void ImageGenerateWin::RestorePreviousButton_Action() { RestoreImage(); }

void ImageGenerateWin::RestoreImage()
{
    using namespace Globals;
    const imagegen::ImageFiles files{DataFolders::tempDataFolder()};
    imagegen::settleImageFiles(files);
    if (!QFileInfo(DataFolders::appDataFolder()).isDir() || !QFileInfo(files.tempFolder).isDir())
        return;
    bool showsPrevious = LatestImageDisplayed;
    QString candidate = showsPrevious ? files.previous() : files.latest();
    if (!imagegen::isUsableImageFile(candidate)) {
        showsPrevious = !showsPrevious;
        candidate = showsPrevious ? files.previous() : files.latest();
    }
    if (!imagegen::isUsableImageFile(candidate))
        return;
    GeneratedImage = imagegen::openPicture(candidate);
    LatestImageDisplayed = !showsPrevious;
    SaveImageButton->setEnabled(true);
    RestorePreviousButton->setEnabled(true);
    if (!GeneratedImage.isNull())
        RenderGeneratedImage(DummyCanvas, ImageCanvas, GeneratedImage);
}
