/*
 * Copies the program's global settings into a request just before it is framed. The key, proxy,
 * theme, speech, e-mail and usage level go on every request; the image or chat fields go only on
 * the kinds that use them.
 */
#include "webclient/RequestSettings.h"

#include "chat/ChatGlobals.h"
#include "chat/core/RequestBody.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "state/Globals.h"
#include "webclient/core/RequestFraming.h"

#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace webclient {

void FillRequestSettings(RequestFraming::Request& request, bool testRequest)
{
    request.apiKey = Globals::APIKey;
    request.overridePOST = Globals::OverridePOST;
    request.currentProxyServer = Globals::CurrentProxyServer;
    request.theme = Globals::CurrentTheme;
    request.speechEnabled = Globals::EnableSpeakResponse;
    request.email = Globals::CurrentHiddenUserEmail;
    request.usageLevel = Globals::UsageLevelPublic;

    const QString& kind = request.kind;
    // Kinds match without regard to case, so "image" takes the image branch too.
    const auto is = [&kind](QStringView value) { return kind.compare(value, Qt::CaseInsensitive) == 0; };
    if (is(u"IMAGE")) {
        request.imageSize = Globals::SetImageSize();
        const QString prompt = testRequest ? u"A cute cat"_s : ImageGenerateWin::instance().ImagePrompt->text();
        request.imagePrompt = prompt;
        request.imagePromptEscaped = Globals::FormatPrompt(prompt);
    } else if (!is(u"GET") && !is(u"DATE") && !is(u"TOKENPW") && !is(u"USAGEALERT")) {
        // The effective model is written back to the global current model as well, so later code
        // sees the model this request used.
        Globals::CurrentAiModel = Globals::EffectiveChatModel();
        request.model = Globals::CurrentAiModel;
        request.chatBody = chat::requestBody(chat::Peer::Proxy, Globals::CurrentAiModel);
        request.maxTokens = Globals::MaxTokens;
        request.initialPromptEscaped = Globals::FormatPrompt(Globals::InitialPrompt);
        request.temperature = Globals::Temperature;
        request.charset = Globals::UserCharset;
    }
}

} // namespace webclient
