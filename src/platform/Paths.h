#pragma once

#include <QString>

namespace Paths {
// The user's preferences folder: the XDG config folder unless a test set its own.
QString preferencesFolder();
void setPreferencesFolderForTests(const QString& folder);
// Qt's temporary folder, likewise overridable.
QString temporaryFolder();
void setTemporaryFolderForTests(const QString& folder);
} // namespace Paths
