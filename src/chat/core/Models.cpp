/*
 * Holds the model table and the lookups that turn a menu name, a model id or the current settings
 * into ids and token limits. Each lookup scans the table for the first row whose chosen column
 * matches. A value the table lacks falls back: the default model for conversions, 8192 for the
 * cap, and 4096 for the default limit.
 */
#include "chat/core/Models.h"

#include "state/Globals.h"
#include "chat/core/ChatCoreGlobals.h"
#include "platform/Text.h"

using namespace Qt::Literals::StringLiterals;

namespace chat {
namespace {

// `column` is a pointer to member that picks whether the search goes by menu name or by id. The
// first match wins.
const ChatModel* findBy(const QString& value, QString ChatModel::*column)
{
    for (const auto& m : chatModels()) {
        if (Text::equals(m.*column, value))
            return &m;
    }
    return nullptr;
}

} // namespace

const QList<ChatModel>& chatModels()
{
    static const QList<ChatModel> table{
        {u"ChatGPT 5.6 Luna"_s, u"gpt-5.6-luna"_s, 4096, 4096},
        {u"ChatGPT 5.4 mini"_s, u"gpt-5.4-mini"_s, 8192, 8192},
        {u"ChatGPT 5"_s, u"gpt-5"_s, 8192, 8192},
        {u"ChatGPT 5.1"_s, u"gpt-5.1"_s, 8192, 8192},
        {u"ChatGPT 6 Luna"_s, u"gpt-6-luna"_s, 4096, 4096},
    };
    return table;
}

const ChatModel& defaultModel() { return chatModels().constFirst(); }

bool isTableModelId(const QString& id) { return findBy(id, &ChatModel::id) != nullptr; }

qint32 replyCap(const QString& id)
{
    const ChatModel* m = findBy(id, &ChatModel::id);
    return m ? m->replyCap : 8192;
}

qint32 defaultReplyLimit(const QString& menuName)
{
    const ChatModel* m = findBy(menuName, &ChatModel::menuName);
    return m ? m->defaultReplyLimit : 4096;
}

QString requestModel(const std::optional<QString>& menuText)
{
    using namespace Globals;
    // A custom endpoint with a custom id of 2 characters or more overrides the menu.
    if (UsesCustomChatEndpoint() && UserAIModel.size() >= 2)
        return UserAIModel;
    // With no menu text, the current model's id is turned back into its menu name. An unknown id
    // yields the default model's name.
    const QString menu = menuText ? *menuText : ConvertAIModel(CurrentAiModel, true);
    if (menu.size() < 2)
        return defaultModel().id;
    return ConvertAIModel(menu, false);
}

} // namespace chat

namespace Globals {

QString ConvertAIModel(const QString& value, bool toMenuName)
{
    if (toMenuName) {
        const auto* m = chat::findBy(value, &chat::ChatModel::id);
        return (m ? *m : chat::defaultModel()).menuName;
    }
    const auto* m = chat::findBy(value, &chat::ChatModel::menuName);
    return (m ? *m : chat::defaultModel()).id;
}

// Either a user endpoint or a proxy server longer than 4 characters counts as custom.
bool UsesCustomChatEndpoint() { return UserHTTPSEndpoint.size() > 4 || CurrentProxyServer.size() > 4; }

} // namespace Globals
