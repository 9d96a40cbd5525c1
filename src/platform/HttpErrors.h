#pragma once

#include "platform/Http.h"

#include <QNetworkReply>

// The network side of the error codes in Http.h; only the platform layer (and its tests) include this.
namespace Http {

// The one table from Qt's network errors to the codes above. `offline`: the machine has no network, which
// turns a failure to connect into ErrorNoNetwork.
int errorCode(QNetworkReply::NetworkError error, bool offline = false);

// Whether a finished reply delivered a page (a status and its whole body), as opposed to a failed
// connection or transfer. HTTP error statuses are pages.
bool carriesPage(QNetworkReply::NetworkError error, int status);

} // namespace Http
