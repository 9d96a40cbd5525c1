/*
 * Keeps the window's two stored images, the latest and the one in "Previous", and decodes and
 * copies them. Stores and saves go through BackgroundWrites, so they run in turn on a writer
 * thread. Readers call settleImageFiles first so they see those writes on disk. Decoding goes
 * through PngImage::decodeLater, which answers on the event loop. Anything the background step
 * learns besides the picture travels in a shared_ptr that is written before the answer is queued
 * and read in the callback.
 */
#include "imagegen/core/ImageFiles.h"

#include "platform/BackgroundWrites.h"
#include "platform/Files.h"
#include "platform/PngImage.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace imagegen {
namespace {

constexpr char PNG_SIGNATURE[] = "\x89PNG\r\n\x1a\n";

bool renameOver(const QString& from, const QString& to, QString* reason)
{
    // errno is read straight after a failed ::rename, before another call can change it; `reason`
    // must not be null.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *reason = qt_error_string(errno);
    return false;
}

bool startsWithPng(const QString& path)
{
    // At most MIN_IMAGE_BYTES are read, and when no bytes come back the answer is false.
    const std::optional<QByteArray> head = Files::readRegularFile(path, MIN_IMAGE_BYTES);
    return head && isPng(*head);
}

// A header may claim any size; one beyond what an image service makes is refused before anything is
// allocated for it.
constexpr int MAX_PICTURE_SIDE = 8192;
// 8192 × 4096 = 33,554,432 pixels; four times that, 134,217,728, is the byte cap that openPicture
// and readPicture pass.
constexpr qint64 MAX_PICTURE_PIXELS = qint64(MAX_PICTURE_SIDE) * 4096;

} // namespace

QString ownFolders(const ImageFiles& files)
{
    // The temp folder is made before "Previous", which lives inside it; the first failure is
    // returned.
    if (QString reason = Files::makeOwnFolder(files.tempFolder); !reason.isEmpty())
        return reason;
    return Files::makeOwnFolder(files.previousFolder());
}

// The explicit length keeps the literal's terminating NUL out of the comparison.
bool isPng(QByteArrayView bytes) { return bytes.startsWith(QByteArrayView(PNG_SIGNATURE, MIN_IMAGE_BYTES)); }

bool isUsableImageFile(const QString& path)
{
    const QFileInfo info(path);
    // Only the size is checked here, not the signature; startsWithPng checks the content.
    return info.isFile() && info.size() >= MIN_IMAGE_BYTES;
}

QImage openPicture(const QString& path)
{
    // A PNG is smaller than its pixels: a file larger than the largest picture allowed is none.
    const Files::WholeFile file = Files::readWholeFile(path, MAX_PICTURE_PIXELS * 4);
    return file.bytes ? readPicture(*file.bytes) : QImage();
}

QImage readPicture(const QByteArray& png) { return PngImage::decode(png, MAX_PICTURE_PIXELS * 4, MAX_PICTURE_SIDE); }

void readPictureLater(const QByteArray& png, QObject* context, std::function<void(const QImage&)> done)
{
    PngImage::decodeLater([png] { return readPicture(png); }, context, std::move(done));
}

void openStoredPictureLater(const ImageFiles& files, QObject* context,
                            std::function<void(const QImage& picture, bool latest)> done)
{
    // Written by the decoder before the answer is queued, read on the event loop after it arrives.
    auto latest = std::make_shared<bool>(true);
    PngImage::decodeLater(
        [files, latest] {
            // Queued stores finish first, so the decode sees the files they leave.
            settleImageFiles(files);
            if (isUsableImageFile(files.latest()))
                if (QImage picture = openPicture(files.latest()); !picture.isNull())
                    return picture;
            *latest = false;
            // Reached when the latest file is missing or fails to decode; the flag tells the
            // callback that the previous file was used.
            return isUsableImageFile(files.previous()) ? openPicture(files.previous()) : QImage();
        },
        context, [latest, done = std::move(done)](const QImage& picture) { done(picture, *latest); });
}

QString shownImageFile(const ImageFiles& files, bool previousShown)
{
    const QString shown = previousShown ? files.previous() : files.latest();
    if (isUsableImageFile(shown))
        return shown;
    // For example, previousShown with "Previous" gone falls back to the latest, and with both
    // missing the result is empty.
    const QString other = previousShown ? files.latest() : files.previous();
    return isUsableImageFile(other) ? other : QString();
}

bool imageFilesPending(const ImageFiles& files)
{
    return BackgroundWrites::pending(files.latest()) || BackgroundWrites::pending(files.previous());
}

void openShownPictureLater(const ImageFiles& files, bool previousShown, QObject* context,
                           std::function<void(const QImage&)> done)
{
    PngImage::decodeLater(
        [files, previousShown] {
            // Waited for here, not on the window's thread: a store still being flushed can take seconds.
            settleImageFiles(files);
            const QString shown = shownImageFile(files, previousShown);
            return shown.isEmpty() ? QImage() : openPicture(shown);
        },
        context, std::move(done));
}

void switchPictureLater(const ImageFiles& files, std::shared_ptr<std::atomic<bool>> latestShown, QObject* context,
                        std::function<void(const SwitchedPicture&)> done)
{
    // Written by the decoder before the answer is queued, read on the event loop after it arrives.
    auto outcome = std::make_shared<SwitchedPicture>();
    PngImage::decodeLater(
        [files, latestShown, outcome] {
            // Waited for here, not on the window's thread: a store still being flushed can take seconds.
            settleImageFiles(files);
            // Aims at the file other than the one on show, so with latestShown true it tries the
            // previous file first.
            bool latest = !latestShown->load();
            // When that file is unusable, the same file is chosen again: a missing previous file
            // keeps the latest on show.
            if (!isUsableImageFile(latest ? files.latest() : files.previous()))
                latest = !latest;
            const QString chosen = latest ? files.latest() : files.previous();
            // When neither file is usable, found stays false and latestShown is left as it was.
            if (!isUsableImageFile(chosen))
                return QImage();
            // Stored before decoding, so the next queued switch starts from this choice even while
            // this picture is still being read.
            latestShown->store(latest);
            outcome->found = true;
            outcome->latest = latest;
            return openPicture(chosen);
        },
        context,
        [outcome, done = std::move(done)](const QImage& picture) {
            // The picture comes from the decoder's return value, so it is put into the shared
            // outcome here.
            outcome->picture = picture;
            done(*outcome);
        });
}

QString ImageFiles::latest() const { return tempFolder + u"/TemporaryImage.png"_s; }
QString ImageFiles::previousFolder() const { return tempFolder + u"/Previous"_s; }
QString ImageFiles::previous() const { return previousFolder() + u"/TemporaryImage.png"_s; }
QString ImageFiles::incoming() const { return tempFolder + u"/TemporaryImage.part"_s; }

QString keepLatestAsPrevious(const ImageFiles& files)
{
    const QString latest = files.latest();
    // A missing latest file is not a failure, because there is nothing to keep.
    if (!QFileInfo::exists(latest))
        return {};
    // Both the size and the signature must pass before the file may replace the previous image.
    if (isUsableImageFile(latest) && startsWithPng(latest)) {
        if (QString reason = Files::makeOwnFolder(files.previousFolder()); !reason.isEmpty())
            return reason;
        QString reason;
        return renameOver(latest, files.previous(), &reason) ? QString() : reason;
    }
    // Anything else at the latest path is deleted, and "Previous" is left untouched.
    QFile file(latest);
    return file.remove() ? QString() : file.errorString();
}

QString storeNewImage(const ImageFiles& files, const QByteArray& png)
{
    if (QString reason = ownFolders(files); !reason.isEmpty())
        return reason;

    // The new image is written whole under a name of its own first; only then do the old ones move.
    QTemporaryFile incoming(files.tempFolder + u"/TemporaryImage-XXXXXX.png"_s);
    if (!incoming.open())
        return incoming.errorString();
    if (QString reason = Files::writeToDisk(incoming, png); !reason.isEmpty())
        return reason;
    incoming.close();

    // The old latest moves out only after the new bytes are complete; a failure here leaves the
    // temporary file to be removed.
    if (QString reason = keepLatestAsPrevious(files); !reason.isEmpty())
        return reason;
    QString reason;
    if (!renameOver(incoming.fileName(), files.latest(), &reason))
        return reason;
    // Turned off only after the rename succeeds, so every earlier return lets the destructor
    // delete the temporary file.
    incoming.setAutoRemove(false);
    Files::setTypeAndCreator(files.latest(), QByteArray(), "ogle");
    return {};
}

void storeNewImageLater(const ImageFiles& files, const QByteArray& png, QObject* context,
                        std::function<void(const QString& reason)> done)
{
    BackgroundWrites::run(
        {files.latest(), files.previous()}, [files, png] { return storeNewImage(files, png); }, context,
        std::move(done));
}

void settleImageFiles(const ImageFiles& files)
{
    BackgroundWrites::settle(files.latest());
    BackgroundWrites::settle(files.previous());
}

QRect fitRect(QSize area, QSize picture)
{
    // A zero or negative side on either size gives an empty rectangle.
    if (area.width() <= 0 || area.height() <= 0 || picture.width() <= 0 || picture.height() <= 0)
        return {};
    // An area of 400×300 and a picture of 800×400 give ratios 0.5 and 0.75; the smaller, 0.5,
    // gives 400×200 at (0, 50).
    const double ratio = std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
    const int width = int(picture.width() * ratio);
    const int height = int(picture.height() * ratio);
    // A 10000×1 picture in a 100×100 area gives ratio 0.01 and a height truncated to 0, which
    // counts as empty.
    if (width <= 0 || height <= 0)
        return {};
    return {(area.width() - width) / 2, (area.height() - height) / 2, width, height};
}

QString savedImagePath(const QString& chosenPath)
{
    // "cat" becomes "cat.png", and "cat.png" stays as it is.
    if (Text::endsWith(chosenPath, u".png"_s))
        return chosenPath;
    return chosenPath + u".png"_s;
}

QString saveImageCopy(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    const QByteArray bytes = in.readAll();
    // A source shorter than the signature is refused before the target is touched.
    if (bytes.size() < MIN_IMAGE_BYTES)
        return u"the image file is incomplete"_s;
    const QFileDevice::Permissions readable =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (QString reason = Files::writeAtomically(target, bytes, readable, Files::Links::Follow); !reason.isEmpty())
        return reason;
    Files::setTypeAndCreator(target, "PNG ", "ogle");
    return {};
}

void saveShownImageLater(const ImageFiles& files, bool previousShown, const QString& target,
                         std::function<void(const SavedCopy&)> done)
{
    // Written by the writer before the answer is queued, read on the event loop after it arrives.
    auto found = std::make_shared<bool>(false);
    // The writer works in turn: a store queued before this one is on disk when it runs.
    BackgroundWrites::run(
        {target, files.latest(), files.previous()},
        [files, previousShown, target, found] {
            // Runs on the writer after any store queued earlier, so the file chosen reflects that
            // store.
            const QString shown = shownImageFile(files, previousShown);
            *found = !shown.isEmpty();
            // With no usable file the reason stays empty, and found being false tells the callback
            // why nothing was copied.
            return *found ? saveImageCopy(shown, target) : QString();
        },
        nullptr,
        [found, done = std::move(done)](const QString& reason) {
            done({*found, reason});
        });
}

} // namespace imagegen
