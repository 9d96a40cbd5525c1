#pragma once

#include <QByteArray>
#include <QString>

class PictureCanvas;
class QImage;

// Procedures of image generation.
namespace Globals {

// The images left this month (0 to 24) as the config file holds them; also stored in ImageGenMaxTokens.
int GetImageGenTokens();
// Writes `count` (limited to 0 to 24) with the current month into the config file; true once it is on disk.
bool SetImageGenTokenCount(int count);
// The same write handed to the writer thread, not waited for (the month's renewal); the count in memory and
// every later read of the file have it at once.
void RenewImageGenTokens(int count);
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
