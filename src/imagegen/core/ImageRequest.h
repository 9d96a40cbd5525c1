#pragma once

#include "platform/Http.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The image request: one picture from a prompt, at a size, from the user's images endpoint or the maker's
// image proxy.
namespace imagegen {

// The size rows of the image window, the first selected when it opens.
QStringList sizeRows();
// The size sent for a row: the last row needs an API key and is sent as plain "1024x1024" once the key has
// more than 5 characters; every other row is sent as it reads.
QString imageSize(const QString& row, const QString& apiKey);

// The TLS form of an address: only a leading "http://" becomes "https://"; nothing inside the address
// changes ("https://host/x?next=http://a" stays as it is).
QString secureAddress(const QString& address);

struct ImageRequest {
    QString address;
    HttpHeaderList headers; // in the order they are set
    QByteArray body;        // one line of JSON
};

// The request for `prompt` (as typed) and `size`, sent over TLS or not. Reads the settings in Globals.
// The address is the user's images endpoint, else for the endpoint test's own request (`testRequest`) the
// maker's image-test address and prompt, else the maker's image proxy; over TLS its leading "http://" becomes
// "https://". The user's key goes only where it can't be read on the way: over TLS, to an https address or to this
// machine; on any other plain road the request goes as for a user without a key.
ImageRequest imageRequest(const QString& prompt, const QString& size, bool tls, bool testRequest);

} // namespace imagegen
