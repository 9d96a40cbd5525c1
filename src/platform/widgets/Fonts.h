#pragma once

#include "platform/widgets/NotInCores.h"

#include <QFont>
#include <QString>

// The forms name classic Mac fonts ("System", "Chicago", "Charcoal", "Osaka" ...). They are resolved
// through Qt font substitutions registered once at start-up; sizes are pixel sizes (72-dpi design).
namespace Fonts {
void registerSubstitutions();
QFont font(const QString& family, int pixelSize);
} // namespace Fonts
