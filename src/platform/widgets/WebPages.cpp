/*
 * Every open goes through open(), which calls the test opener when one is set and QDesktopServices
 * otherwise.
 */
#include "platform/widgets/WebPages.h"

#include <QDesktopServices>

using namespace Qt::Literals::StringLiterals;

namespace WebPages {
namespace {
Opener& opener()
{
    static Opener o;
    return o;
}

bool open(const QUrl& url)
{
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}
} // namespace

bool isWebAddress(const QString& address)
{
    // The address is trimmed, as in openAddress, so surrounding spaces neither fail this check nor
    // reach the desktop.
    const QUrl url(address.trimmed());
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

bool openAddress(const QString& address) { return open(QUrl(address.trimmed())); }

bool openDocument(const QString& path) { return open(QUrl::fromLocalFile(path)); }

Opener setOpenerForTests(Opener o) { return std::exchange(opener(), std::move(o)); }

} // namespace WebPages
