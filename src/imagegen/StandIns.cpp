// Image procedures the rest of the program calls, in their least form until the real ones come.
#include "state/StandInHook.h"
#include "state/Globals.h"
#include "imagegen/ImageGlobals.h"

namespace Globals {

int GetImageGenTokens()
{
    StandInHook::called(QStringLiteral("GetImageGenTokens"));
    return ImageGenMaxTokens;
}

void InitialiseImageGenWin() { StandInHook::called(QStringLiteral("InitialiseImageGenWin")); }

void ParseImage(const QByteArray&) { StandInHook::called(QStringLiteral("ParseImage")); }

void RenderGeneratedImage(QLabel*, QLabel*, const QImage&) { StandInHook::called(QStringLiteral("RenderGeneratedImage")); }

bool SetImageGenTokenCount(int count)
{
    StandInHook::called(QStringLiteral("SetImageGenTokenCount %1").arg(count));
    return false;
}

} // namespace Globals
