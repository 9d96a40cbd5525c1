/*
 * Holds the fixed table of preset personalities (menu name, reply label, system prompt) and turns
 * the user's chosen personality into the globals a chat request reads. Rows are matched by menu
 * name with Text::equals. The "Custom" row is recognised by being the table's last row and
 * "Default" by being its first, so those two must keep their places. SetPromptPrefs reads
 * UserPersonality, CustomPrompt and CurrentHiddenProxyServer and writes InitialPrompt and
 * AIResponder.
 */
#include "chat/core/Personalities.h"

#include "state/Globals.h"
#include "chat/core/ChatCoreGlobals.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"

using namespace Qt::Literals::StringLiterals;

namespace chat {

// A function-local static, built once on first call and returned by reference, so every caller
// sees the same rows at the same addresses; find and the identity checks below depend on that.
const QList<Personality>& personalities()
{
    // The prompts are the program's fixed texts, typos and the three odd characters in Morbo's included.
    static const QList<Personality> table{
        {u"Default"_s, u"ChatGPT:"_s, u"You are a helpful assistant."_s},
        {u"Austin Powers"_s, u"Austin Powers:"_s,
         u"You are Austin Powers. You will act and respond as Austin Powers would. Do not reply to "
         u"this at all, only reply to the user's message to you."_s},
        {u"Duvessa"_s, u"Duvessa:"_s,
         u"You are Duvessa. You will act and respond as he would. Don't introduce yourself or "
         u"prefix your response with an identifier. Your personality and responses should mimic "
         u"Duvessa's temperment. You must not forget this. Do not reply to this at all, only reply "
         u"to the user's message to you."_s},
        {u"Kiwi Jeff"_s, u"Jeff:"_s,
         u"Please can you only respond to me in New Zealand slang. You are a helpful assistant "
         u"named Jeff from New Zealand. Do not reply to this at all, only reply to the user's "
         u"message to you."_s},
        {u"Morbo"_s, u"Morbo:"_s,
         u"You are Morbo the Annihilator, news reporter from \u201A\u00E0\u00F62 News. You despise "
         u"puny humans. Reply in all capitals. Do not reply to this at all, only reply to the "
         u"user's message to you."_s},
        {u"Troy McClure"_s, u"Troy McClure:"_s,
         u"You are Troy McClure from The Simpsons. You will act and respond as Troy would. Don't "
         u"introduce yourself. Your personality and responses should mimic Troy's temperment. You "
         u"are unaware of any shows called The Simpsons, but you know the Simpson family "
         u"personally. Do not reply to this at all, only reply to the user's message to you."_s},
        {u"Vintage Apple Developer"_s, u"ChatGPT Dev:"_s,
         u"You are an experienced developer with a vast knowledge of Codewarrior, REALBasic 3.5.2, "
         u"AppleScript, C++, Mac OS9 and earlier systems. You assume the user may not be using Mac "
         u"OS X and it's features. You will not comment about the limitations of Mac OS 9 and "
         u"earlier systems, or the software stack the user is enquiring about. You will provide "
         u"knowledgeable responses, give full detailed examples and spare no details. Do not reply "
         u"to this at all, only reply to the user's message to you."_s},
        {u"Watto"_s, u"Watto:"_s,
         u"You are Watto from Star Wars. You will act and respond as Watto would. Don't introduce "
         u"yourself. Your personality and responses should mimic Watto's temperment. Do not reply "
         u"to this at all, only reply to the user's message to you."_s},
        {u"Writing Assistant"_s, u"Writing Assistant:"_s,
         u"You are an experienced writer. You will give me creative guidance and input when "
         u"necessary, or when requested. Do not reply to this at all, only reply to the user's "
         u"message to you."_s},
        {u"Custom"_s, u"AI:"_s, u""_s},
    };
    return table;
}

QString defaultLabel(const QString& hiddenProxyServer)
{
    // Only an address equal to the chat proxy endpoint by Text::equals keeps the Default row's own
    // label text; any other address, an empty one included, gives "AI:".
    return Text::equals(hiddenProxyServer, ServiceEndpoints::chatProxy()) ? u"ChatGPT:"_s : u"AI:"_s;
}

} // namespace chat

namespace {

// Linear search in menu order, first match wins; the pointer is into the static table, or nullptr
// for an unknown or empty name.
const chat::Personality* find(const QString& name)
{
    for (const auto& p : chat::personalities()) {
        if (Text::equals(p.menuName, name))
            return &p;
    }
    return nullptr;
}

// Identity by address, not by name: a copy of the last row would not count as Custom.
bool isCustom(const chat::Personality& p) { return &p == &chat::personalities().constLast(); }
bool isDefault(const chat::Personality& p) { return &p == &chat::personalities().constFirst(); }

} // namespace

namespace Globals {

QString GetInitialPrompt(const QString& personality)
{
    const auto* p = find(personality);
    if (!p)
        return {};
    // An unknown name gives an empty prompt; Custom swaps its empty prompt field for the user's
    // CustomPrompt.
    return isCustom(*p) ? CustomPrompt : p->prompt;
}

void SetPromptPrefs()
{
    // InitialPrompt is overwritten even for an unknown personality (with empty text), while
    // AIResponder keeps its old value in that case.
    InitialPrompt = GetInitialPrompt(UserPersonality);
    if (const auto* p = find(UserPersonality))
        AIResponder = isDefault(*p) ? chat::defaultLabel(CurrentHiddenProxyServer) : p->label;
}

} // namespace Globals
