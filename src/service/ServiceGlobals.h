#pragma once

#include <QString>

// Procedures of service notices and diagnostics.
namespace Globals {

void GetUpdateData();
void ParseUpdateInfo(const QString& text);

} // namespace Globals
