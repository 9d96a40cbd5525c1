#pragma once

#include <QByteArray>

class QImage;
class QLabel;

// Procedures of image generation.
namespace Globals {

// Images left this month, 0 to 24; also stored in Globals.ImageGenMaxTokens.
int GetImageGenTokens();
void GetServerDate();
void InitialiseImageGenWin();
void ParseImage(const QByteArray& bytes);
void RenderGeneratedImage(QLabel* sizing, QLabel* target, const QImage& picture);
bool SetImageGenTokenCount(int count);
void UpdateRecordedDate();

} // namespace Globals
