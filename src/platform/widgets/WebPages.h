#pragma once

#include "platform/widgets/NotInCores.h"

#include <QString>
#include <QUrl>

#include <functional>

// Opening a web address in the user's browser, and a file as a document, through the desktop.
namespace WebPages {

// True for an http or https address (scheme in any case) with a host.
bool isWebAddress(const QString& address);

// Hands the address to the desktop; false when the desktop refused. Reports nothing itself.
bool openAddress(const QString& address);
// Opens a local file with the application the desktop chooses for it.
bool openDocument(const QString& path);

// Test seam: every open goes to the opener while one is set. Returns the opener it replaced.
using Opener = std::function<bool(const QUrl& url)>;
Opener setOpenerForTests(Opener opener);

} // namespace WebPages
