// Save Image and Restore Previous: a copy of the stored PNG the window shows, and the switch between the
// latest and the previous image.
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "imagegen/PictureCanvas.h"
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
    // Neither the flush of a store still queued nor the copy's own holds up the window: the copy is made on
    // the writer, after the store.
    const imagegen::ImageFiles files{DataFolders::tempDataFolder()};
    const bool previousShown = !LatestImageDisplayed && QFileInfo(files.previousFolder()).isDir();
    if (imagegen::shownImageFile(files, previousShown).isEmpty() && !imagegen::imageFilesPending(files))
        return saveError(u"Couldn't find the generated image."_s);

    const QString chosen = FileDialogs::SaveFileName(this, u"Filename"_s, u"PNG Files (*.png);;All Files (*)"_s);
    if (!chosen.isEmpty()) {
        const QFileInfo chosenInfo(chosen);
        if (chosenInfo.fileName().isEmpty() || !chosenInfo.dir().exists()) {
            saveError(u"Couldn't create the save file."_s);
        } else {
            imagegen::saveShownImageLater(files, previousShown, imagegen::savedImagePath(chosen),
                                          [](const imagegen::SavedCopy& copy) {
                                              if (!copy.found)
                                                  saveError(u"Couldn't find the generated image."_s);
                                              else if (!copy.reason.isEmpty())
                                                  saveError(u"Couldn't save the generated image."_s);
                                          });
        }
    }
    if (!GeneratedImage.isNull()) {
        RenderGeneratedImage(DummyCanvas, ImageCanvas, GeneratedImage);
        return;
    }
    // Nothing decoded on show yet: the stored image is shown once it is, behind the window (a large picture
    // takes a second).
    imagegen::openShownPictureLater(files, previousShown, this, [this](const QImage& picture) {
        if (ImageGenerateWin::existing() != this || picture.isNull() || !GeneratedImage.isNull())
            return;
        GeneratedImage = picture;
        RenderGeneratedImage(DummyCanvas, ImageCanvas, GeneratedImage);
    });
}

void ImageGenerateWin::RestorePreviousButton_Action() { RestoreImage(); }

void ImageGenerateWin::RestoreImage()
{
    using namespace Globals;
    const imagegen::ImageFiles files{DataFolders::tempDataFolder()};
    if (!QFileInfo(DataFolders::appDataFolder()).isDir() || !QFileInfo(files.tempFolder).isDir())
        return;
    // Decoded behind the window: the largest picture takes over a second. A press made while another is on
    // its way switches from the image that one will show.
    if (m_switchesOnTheirWay == 0)
        m_latestShownAfterSwitches = std::make_shared<std::atomic<bool>>(LatestImageDisplayed);
    ++m_switchesOnTheirWay;
    imagegen::switchPictureLater(files, m_latestShownAfterSwitches, this,
                                 [this](const imagegen::SwitchedPicture& switched) {
                                     --m_switchesOnTheirWay;
                                     // A window closed meanwhile waits only to be deleted.
                                     if (ImageGenerateWin::existing() != this || !switched.found)
                                         return;
                                     GeneratedImage = switched.picture;
                                     LatestImageDisplayed = switched.latest;
                                     SaveImageButton->setEnabled(true);
                                     RestorePreviousButton->setEnabled(true);
                                     // A stored file that doesn't decode leaves no other picture on show.
                                     if (GeneratedImage.isNull())
                                         ImageCanvas->clear();
                                     else
                                         RenderGeneratedImage(DummyCanvas, ImageCanvas, GeneratedImage);
                                 });
}
