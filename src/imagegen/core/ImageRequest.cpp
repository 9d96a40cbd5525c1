/*
 * Builds the request for one picture from the settings in Globals. The address is chosen by
 * precedence and optionally moved to https, the body is JSON with the prompt and size, and the API
 * key and personal header values depend on the road and on whether a custom proxy is set. sizeRows
 * and imageSize give the size choices and turn the chosen row into the size that is sent.
 */
#include "imagegen/core/ImageRequest.h"

#include "chat/core/ChatCoreGlobals.h"
#include "platform/Http.h"
#include "platform/ServiceEndpoints.h"
#include "platform/ServiceHeaders.h"
#include "platform/Text.h"
#include "state/Globals.h"

using namespace Qt::Literals::StringLiterals;

namespace imagegen {
namespace {

const QString TEST_PROMPT = u"A cute cat"_s;
const QString KEY_ROW = u"1024x1024 (API key required)"_s;

// True when the key can't be read on the way: the caller's TLS flag is set, the address is already
// https, or Http::isLoopbackAddress accepts it.
bool keyCanTravel(const QString& address, bool tls)
{
    return tls || Text::startsWith(address, u"https://"_s) || Http::isLoopbackAddress(address);
}

} // namespace

QStringList sizeRows() { return {u"32x32"_s, u"64x64"_s, u"128x128"_s, u"256x256"_s, u"512x512"_s, KEY_ROW}; }

QString imageSize(const QString& row, const QString& apiKey)
{
    // A key of 5 characters or fewer leaves the row text itself, so key "abcde" sends "1024x1024
    // (API key required)" as the size.
    if (Text::equals(row, KEY_ROW) && apiKey.size() > 5)
        return u"1024x1024"_s;
    return row;
}

QString secureAddress(const QString& address)
{
    if (!Text::startsWith(address, u"http://"_s))
        return address;
    return u"https://"_s + address.mid(7);
}

ImageRequest imageRequest(const QString& prompt, const QString& size, bool tls, bool testRequest)
{
    using namespace Globals;
    ImageRequest request;
    if (!UserDalleEndpoint.isEmpty())
        request.address = UserDalleEndpoint;
    else if (testRequest)
        request.address = ServiceEndpoints::imageTest();
    else
        request.address = ProxyImageGeneration;
    if (tls)
        request.address = secureAddress(request.address);

    // The test request always sends the fixed prompt, but the Prompt header below still carries
    // the caller's prompt.
    const QString bodyPrompt = testRequest ? TEST_PROMPT : prompt;
    request.body = (u"{\"prompt\": \""_s + FormatPrompt(bodyPrompt) + u"\", \"n\": 1, \"size\": \""_s +
                    FormatPrompt(size) + u"\"}"_s)
                       .toUtf8();

    const bool customProxy = !CurrentProxyServer.isEmpty();
    // With a custom proxy set, theme, speech setting and email go as "Hidden", and Usage-Level is
    // left out below.
    const auto personal = [customProxy](const QString& value) { return customProxy ? u"Hidden"_s : value; };
    HttpHeaderList& h = request.headers;
    h = ServiceHeaders::shared();
    // On a plain road to a remote address the header is still sent, only empty.
    h.append("API-Key", (keyCanTravel(request.address, tls) ? APIKey : QString()).toUtf8());
    if (Text::isTrue(OverridePOST))
        h.append("Standard-POST", OverridePOST.toUtf8());
    h.append("Theme", personal(CurrentTheme).toUtf8());
    h.append("Speech-Enabled", personal(EnableSpeakResponse).toUtf8());
    h.append("Email", personal(CurrentHiddenUserEmail).toUtf8());
    if (!customProxy)
        h.append("Usage-Level", UsageLevelPublic.toUtf8());
    h.append("Prompt", prompt.toUtf8());
    h.append("Size", size.toUtf8());
    h.append("Number", "1");
    return request;
}

} // namespace imagegen
