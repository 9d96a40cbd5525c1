#pragma once

#include <QString>

namespace Paths {
// The user's preferences folder: the XDG config folder unless a test set its own.
QString preferencesFolder();
void setPreferencesFolderForTests(const QString& folder);
// Qt's temporary folder, likewise overridable.
QString temporaryFolder();
void setTemporaryFolderForTests(const QString& folder);
// Our own folder inside the temporary folder, readable by this user only (0700): files put there can't be
// planted or read by other users. Created when missing; "" (and the reason) when it can't be had safely.
QString privateTemporaryFolder(QString* reason = nullptr);
} // namespace Paths
