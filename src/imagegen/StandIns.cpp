// Image procedures the rest of the program calls, in their least form until the real ones come.
#include "app/CallLog.h"
#include "app/Globals.h"
#include "imagegen/ImageGlobals.h"

namespace Globals {

int GetImageGenTokens()
{
    CallLog::record(QStringLiteral("GetImageGenTokens"));
    return ImageGenMaxTokens;
}

void InitialiseImageGenWin() { CallLog::record(QStringLiteral("InitialiseImageGenWin")); }

void ParseImage(const QByteArray&) { CallLog::record(QStringLiteral("ParseImage")); }

void RenderGeneratedImage(QLabel*, QLabel*, const QImage&) { CallLog::record(QStringLiteral("RenderGeneratedImage")); }

bool SetImageGenTokenCount(int count)
{
    CallLog::record(QStringLiteral("SetImageGenTokenCount %1").arg(count));
    return false;
}

} // namespace Globals
