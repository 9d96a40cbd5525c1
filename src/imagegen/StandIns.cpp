// Image procedures the rest of the program calls, in their least form until the real ones come.
#include "state/StandInHook.h"
#include "state/Globals.h"
#include "imagegen/ImageGlobals.h"

using namespace Qt::Literals::StringLiterals;

namespace Globals {

int GetImageGenTokens()
{
    StandInHook::called(u"GetImageGenTokens"_s);
    return ImageGenMaxTokens;
}

void InitialiseImageGenWin() { StandInHook::called(u"InitialiseImageGenWin"_s); }

void ParseImage(const QByteArray&) { StandInHook::called(u"ParseImage"_s); }

void RenderGeneratedImage(QLabel*, QLabel*, const QImage&) { StandInHook::called(u"RenderGeneratedImage"_s); }

bool SetImageGenTokenCount(int count)
{
    StandInHook::called(u"SetImageGenTokenCount %1"_s.arg(count));
    return false;
}

} // namespace Globals
