#pragma once

#include "QuietMainWin.h"

#include "app/MainWin.h"
#include "state/Globals.h"

// The main window as start-up leaves it for a chat: English, the default responder, prompt and model, 1,024
// reply and 4,096 context tokens, Western, POST as usual, no trimming. Its first opening has read the
// preferences, so these come after; its start-up chain is held, so the test makes its requests itself. A
// fixture adds what it needs beyond these (e-mail, temperature, the maker's addresses, ...).
inline MainWin& chatReadyMainWin()
{
    using namespace Qt::Literals::StringLiterals;
    MainWin& main = quietMainWin();
    using namespace Globals;
    Language = u"English"_s;
    AIResponder = u"ChatGPT:"_s;
    InitialPrompt = u"You are a helpful assistant."_s;
    CurrentAiModel = u"gpt-5.6-luna"_s;
    MaxTokens = 1024;
    ContextMaxTokens = 4096;
    UserCharset = u"Western"_s;
    OverridePOST = u"False"_s;
    TrimConversation = u"False"_s;
    return main;
}
