// Stand-ins of this folder until their real code lands.
#include "service/DebugTools.h"

#include "state/StandInHook.h"

using namespace Qt::Literals::StringLiterals;

// The endpoint test's image request comes with the image request of the image subsystem.
void DebugTools::SendTestImage() { StandInHook::called(u"GenerateImage"_s); }
