#include "imagegen/core/ImageRequest.h"

#include "chat/ChatGlobals.h"
#include "platform/Http.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"
#include "state/Globals.h"
#include "state/Version.h"

using namespace Qt::Literals::StringLiterals;

namespace imagegen {
namespace {

const QString TEST_PROMPT = u"A cute cat"_s;
const QString KEY_ROW = u"1024x1024 (API key required)"_s;

bool keyCanTravel(const QString& address, bool tls)
{
    return tls || Text::startsWith(address, u"https://"_s) || Http::isLoopbackAddress(address);
}

} // namespace

QStringList sizeRows() { return {u"32x32"_s, u"64x64"_s, u"128x128"_s, u"256x256"_s, u"512x512"_s, KEY_ROW}; }

QString imageSize(const QString& row, const QString& apiKey)
{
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

ImageRequest imageRequest(const QString& prompt, const QString& size, bool tls)
{
    using namespace Globals;
    ImageRequest request;
    if (!UserDalleEndpoint.isEmpty())
        request.address = UserDalleEndpoint;
    else if (TestingInProgress)
        request.address = ServiceEndpoints::imageTest();
    else
        request.address = ProxyImageGeneration;
    if (tls)
        request.address = secureAddress(request.address);

    const QString bodyPrompt = TestingInProgress ? TEST_PROMPT : prompt;
    request.body = (u"{\"prompt\": \""_s + FormatPrompt(bodyPrompt) + u"\", \"n\": 1, \"size\": \""_s +
                    FormatPrompt(size) + u"\"}"_s)
                       .toUtf8();

    const bool customProxy = !CurrentProxyServer.isEmpty();
    const auto personal = [customProxy](const QString& value) { return customProxy ? u"Hidden"_s : value; };
    auto& h = request.headers;
    const auto add = [&h](const QString& name, const QString& value) { h.append({name, value.toUtf8()}); };
    add(u"App-Version"_s, Version::Text);
    add(u"App-Client"_s, u"UB"_s);
    add(u"API-Key"_s, keyCanTravel(request.address, tls) ? APIKey : QString());
    if (Text::isTrue(OverridePOST))
        add(u"Standard-POST"_s, OverridePOST);
    add(u"Theme"_s, personal(CurrentTheme));
    add(u"Speech-Enabled"_s, personal(EnableSpeakResponse));
    add(u"Email"_s, personal(CurrentHiddenUserEmail));
    if (!customProxy)
        add(u"Usage-Level"_s, UsageLevelPublic);
    add(u"Prompt"_s, prompt);
    add(u"Size"_s, size);
    add(u"Number"_s, u"1"_s);
    return request;
}

} // namespace imagegen
