/*
 * Copies the settings every request carries from Globals into a RequestFraming::Request, then
 * fills the part its kind needs: prompt and size for an image request, model and JSON body for a
 * chat. Get, Date, TokenPw and UsageAlert get only the settings. RequestFraming::Build reads the
 * fields filled here.
 */
#include "webclient/core/RequestSettings.h"

#include "chat/core/ChatCoreGlobals.h"
#include "chat/core/Models.h"
#include "chat/core/RequestBody.h"
#include "state/Globals.h"
#include "webclient/core/RequestFraming.h"

using namespace Qt::Literals::StringLiterals;

namespace webclient {
namespace {

// An unset callback gives an empty string instead of throwing std::bad_function_call.
QString ask(const std::function<QString()>& input) { return input ? input() : QString(); }

} // namespace

void FillRequestSettings(RequestFraming::Request& request, const WindowInputs& inputs, bool testRequest)
{
    request.apiKey = Globals::APIKey;
    request.overridePOST = Globals::OverridePOST;
    request.currentProxyServer = Globals::CurrentProxyServer;
    request.theme = Globals::CurrentTheme;
    request.speechEnabled = Globals::EnableSpeakResponse;
    request.email = Globals::CurrentHiddenUserEmail;
    request.usageLevel = Globals::UsageLevelPublic;

    const RequestKind kind = request.kind;
    if (kind == RequestKind::Image) {
        request.imageSize = ask(inputs.imageSize);
        const QString prompt = testRequest ? u"A cute cat"_s : ask(inputs.imagePrompt);
        request.imagePrompt = prompt;
        request.imagePromptEscaped = Globals::FormatPrompt(prompt);
    } else if (kind != RequestKind::Get && kind != RequestKind::Date && kind != RequestKind::TokenPw &&
               kind != RequestKind::UsageAlert) {
        // The chosen model is stored in Globals::CurrentAiModel before the body is built, so
        // requestBody gets the same id that request.model carries.
        Globals::CurrentAiModel = inputs.chatModel ? inputs.chatModel() : chat::requestModel();
        request.model = Globals::CurrentAiModel;
        request.chatBody = chat::requestBody(chat::Peer::Proxy, Globals::CurrentAiModel);
        request.maxTokens = Globals::MaxTokens;
        request.initialPromptEscaped = Globals::FormatPrompt(Globals::InitialPrompt);
        request.temperature = Globals::Temperature;
        request.charset = Globals::UserCharset;
    }
}

} // namespace webclient
