#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QObject;

// The two image files the image window keeps ("TemporaryImage.png" in "Temp Data", the one before it in
// "Temp Data/Previous"), the PNG check, the fitting of a picture into the canvas, and saving a copy.
namespace imagegen {

// An image file shorter than the PNG signature counts as missing.
inline constexpr qsizetype MIN_IMAGE_BYTES = 8;

// The body starts with the 8-byte PNG signature (137 "PNG" CR LF 26 LF), letters in capitals.
bool isPng(QByteArrayView bytes);
// The file exists and holds at least 8 bytes.
bool isUsableImageFile(const QString& path);

struct ImageFiles {
    QString tempFolder; // "Temp Data"

    QString latest() const;
    QString previousFolder() const;
    QString previous() const;
    // Where the plain-HTTP client downloads an image: the two kept images change only once it is accepted.
    QString incoming() const;
};

// Both image folders made when missing, each checked as a folder of the user's own (Files::makeOwnFolder):
// a link in their place would send the images elsewhere. Returns an empty string or the reason.
QString ownFolders(const ImageFiles& files);

// The file opened as a PNG picture; a null image when it isn't one, doesn't decode, or claims a size far
// beyond any image a service makes (the signature alone says little).
QImage openPicture(const QString& path);
// The same for bytes held in memory.
QImage readPicture(const QByteArray& png);
// Pictures decoded off the window's thread, a large one taking seconds: `done` gets the picture (null as above)
// on the event loop, in the order asked, unless `context` is gone by then.
void readPictureLater(const QByteArray& png, QObject* context, std::function<void(const QImage&)> done);
// The stored picture to show, once the writer is done with the two files: the latest image when it opens as
// one, else the previous one (`latest` says which; null when neither does).
void openStoredPictureLater(const ImageFiles& files, QObject* context,
                            std::function<void(const QImage& picture, bool latest)> done);

// The stored image on show: the previous one when `previousShown`, else the latest; the other one when that
// has gone; empty when neither is there. Whoever stores images settles the files first.
QString shownImageFile(const ImageFiles& files, bool previousShown);
// Whether the writer still has work queued for the two files (a store that will leave an image there).
bool imageFilesPending(const ImageFiles& files);
// The shownImageFile picture decoded behind the window, once the writer is done with the two files: `done`
// gets it (null as openPicture gives it) on the event loop, unless `context` is gone by then.
void openShownPictureLater(const ImageFiles& files, bool previousShown, QObject* context,
                           std::function<void(const QImage&)> done);

// What Restore Previous found: whether a stored image was there to switch to, the picture (null when that
// file doesn't decode) and whether it is the latest image.
struct SwitchedPicture {
    bool found{false};
    QImage picture;
    bool latest{true};
};
// Restore Previous behind the window: once the writer is done with the two files, the stored image other than
// the one `latestShown` says is on show (the same one again when the other is missing) is decoded, and
// `latestShown` is set to the one chosen. Switches are made in turn on the decoder, so presses made while one
// is on its way each switch from where the one before left off; whoever starts a run of them fills
// `latestShown` first. `done` gets the outcome on the event loop, unless `context` is gone by then.
void switchPictureLater(const ImageFiles& files, std::shared_ptr<std::atomic<bool>> latestShown, QObject* context,
                        std::function<void(const SwitchedPicture&)> done);

// Stores `png` as the latest image and moves the latest before it into "Previous" (only when that one is
// a PNG; anything else there is dropped). The new file is complete on disk before anything moves, and each
// move is one rename, so a failure at any step leaves both stored images as they were (or the new one in
// place). Returns an empty string or the reason it failed.
QString storeNewImage(const ImageFiles& files, const QByteArray& png);

// storeNewImage on the writer thread, behind the window: `done` gets "" or the reason it failed, on the event
// loop, unless `context` is gone by then. Whoever reads or moves the two files settles them first.
void storeNewImageLater(const ImageFiles& files, const QByteArray& png, QObject* context,
                        std::function<void(const QString& reason)> done);
// Waits until what was handed to the writer for the two files is on disk.
void settleImageFiles(const ImageFiles& files);

// The latest image moved into "Previous" (replacing the one there), when it is a PNG; a latest file that
// isn't is removed, and "Previous" keeps what it has. Returns an empty string or the reason it failed.
QString keepLatestAsPrevious(const ImageFiles& files);

// Where a picture of `picture` size is drawn in an area of `area` size: scaled by the smaller of the two
// ratios (small pictures are enlarged too), the fraction dropped, centred. Empty when either has no area.
QRect fitRect(QSize area, QSize picture);

// The file a save goes to: ".png" added unless the chosen name already ends in it (any case).
QString savedImagePath(const QString& chosenPath);
// Copies `source` to `target` through a temporary file beside the target, renamed over it once complete:
// a failed save leaves an existing target as it was and no other file changes. Returns "" or the reason.
QString saveImageCopy(const QString& source, const QString& target);

// Save Image behind the window: on the writer, after what is queued for the two stored files, the
// shownImageFile is copied to `target` as saveImageCopy does. `done` gets the outcome on the event loop, even
// once the window that asked has closed: a failed save is told all the same.
struct SavedCopy {
    bool found{false}; // a stored image was there to copy
    QString reason;    // "" or why the copy failed
};
void saveShownImageLater(const ImageFiles& files, bool previousShown, const QString& target,
                         std::function<void(const SavedCopy&)> done);

} // namespace imagegen
