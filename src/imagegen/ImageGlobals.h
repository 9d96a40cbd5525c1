#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class PictureCanvas;
class QImage;
class QObject;

// Procedures of image generation.
namespace Globals {

// The images left this month (0 to 24) as the config file holds them; also stored in ImageGenMaxTokens.
int GetImageGenTokens();
// Writes `count` (limited to 0 to 24) with the current month into the config file, behind the window (a flush
// to disk can take seconds): the count in memory and every later read of the file have it at once, and a write
// that fails is made again once there is room (over a file another instance changed meanwhile, only when that
// file doesn't count this month yet). False when there is no config file to write into. `stored`, when given, is
// told on the event loop (while `context` lives) whether the write reached the disk, and a write it is told
// failed is not made later, while one it is told stored sets the count whatever the file counted; without it, a
// failure is told as every failed write is.
bool SetImageGenTokenCount(int count, QObject* context = nullptr, std::function<void(bool stored)> stored = {});
// Spends one image of the allowance, and disables Generate and the prompt when none is left.
void UpdateImageGenTokens();
// Asks the maker's service for the date in the background.
void GetServerDate();
// After a date answer: a new month renews the allowance to 24.
void UpdateRecordedDate();
// The size to send: the size menu's row.
QString SetImageSize();
// Shows the stored latest image, else the previous one.
void CheckTempImageExists();
// Spends one image of the allowance.
void UpdateImageGenTokens();

// The image window made ready before it is shown: the count, the stored image, Generate and the prompt.
void InitialiseImageGenWin();
// The size to send: the size menu's row, "1024x1024" for the keyed row once the user has a key.
QString SetImageSize();
// A successful image reply: checked, stored, shown and counted.
void ParseImage(const QByteArray& body);
// Shows the stored latest image, else the previous one.
void CheckTempImageExists();
// Stores an accepted image reply as the latest image behind the window (the latest before it becomes the
// previous one), marked with `fileType`; should that fail, the user is told and Save and Restore go off.
void StoreImageReply(const QByteArray& body, const QByteArray& fileType);
// After an image request that brought no image: Save Image and Restore Previous are on again while a stored
// picture is on show.
void OfferShownImage();
// Draws `picture` into `target`, fitted to the size of `sizing` and centred.
void RenderGeneratedImage(PictureCanvas* sizing, PictureCanvas* target, const QImage& picture);

} // namespace Globals
