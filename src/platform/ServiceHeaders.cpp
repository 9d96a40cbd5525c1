#include "platform/ServiceHeaders.h"

#include "state/Version.h"

namespace ServiceHeaders {

HttpHeaderList shared()
{
    return {{"App-Version", Version::Text.toUtf8()}, {"App-Client", QByteArray(AppClient.data(), AppClient.size())}};
}

} // namespace ServiceHeaders
