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

void FillRequestSettings(RequestFraming::Request& request)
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
        request.imageSize = Globals::SetImageSize();
        const QString prompt =
            Globals::TestingInProgress ? u"A cute cat"_s : ImageGenerateWin::instance().ImagePrompt->text();
        request.imagePrompt = prompt;
        request.imagePromptEscaped = Globals::FormatPrompt(prompt);
    } else if (kind != RequestKind::Get && kind != RequestKind::Date && kind != RequestKind::TokenPw &&
               kind != RequestKind::UsageAlert) {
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
