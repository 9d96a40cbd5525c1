/*
 * Builds the headers sent with every service request: version first, then client.
 */
#include "platform/ServiceHeaders.h"

#include "state/Version.h"

namespace ServiceHeaders {

HttpHeaderList shared() { return {{"App-Version", Version::Text.toUtf8()}, {"App-Client", AppClient.toUtf8()}}; }

} // namespace ServiceHeaders
