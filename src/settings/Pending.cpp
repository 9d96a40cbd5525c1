/*
 * Maps AI model menu names to request ids and back through one table, chooses the chat model in
 * force, and keeps the reply and context token limits within their caps, both in the Globals
 * values and in the settings window's fields. Each limit routine reads or writes
 * PreferencesWindow::instance(), so the window is made by the first call. The conversation field's
 * text size is kept here in a file-local value that starts at 12.
 */
#include "settings/Pending.h"

#include "app/Globals.h"
#include "platform/Text.h"
#include "settings/PreferencesFile.h"
#include "settings/PreferencesWindow.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
// A table row: the name the model menu shows, the id sent in requests, and the reply limit
// SetDefaultTokenLimit puts in the field.
struct Model {
    const char* name;
    const char* id;
    int limit;
};
const Model MODELS[] = {
    {"ChatGPT 5.6 Luna", "gpt-5.6-luna", 4096}, {"ChatGPT 5.4 mini", "gpt-5.4-mini", 8192},
    {"ChatGPT 5", "gpt-5", 8192},               {"ChatGPT 5.1", "gpt-5.1", 8192},
    {"ChatGPT 6 Luna", "gpt-6-luna", 4096},
};
int s_fieldSize = 12;
} // namespace

namespace Globals {
// toMenuName true maps an id to its menu name, false maps a menu name to its id, matching with
// Text::equals. A value with no row gets the first model, so ConvertAIModel("gpt-5", false)
// returns "gpt-5.6-luna", because "gpt-5" is an id and not a name.
QString ConvertAIModel(const QString& value, bool toMenuName)
{
    for (const auto& m : MODELS) {
        const QString name = QString::fromLatin1(m.name), id = QString::fromLatin1(m.id);
        if (Text::equals(value, toMenuName ? id : name))
            return toMenuName ? name : id;
    }
    return toMenuName ? QStringLiteral("ChatGPT 5.6 Luna") : QStringLiteral("gpt-5.6-luna");
}
// A value of four characters or fewer counts as no endpoint, so a custom endpoint needs at least
// five characters in either field.
bool UsesCustomChatEndpoint() { return UserHTTPSEndpoint.size() > 4 || CurrentProxyServer.size() > 4; }
QString EffectiveChatModel()
{
    // The user's own model wins only with a custom endpoint and a name of two or more characters;
    // otherwise the menu text decides.
    if (UsesCustomChatEndpoint() && UserAIModel.size() >= 2)
        return UserAIModel;
    const QString text = PreferencesWindow::instance().aiModelInput->currentText();
    return text.size() < 2 ? QStringLiteral("gpt-5.6-luna") : ConvertAIModel(text, false);
}
void SetMaxTokens()
{
    auto& w = PreferencesWindow::instance();
    // The cap follows CurrentAiModel, not the menu: 4096 for the two "luna" ids and 8192 for any
    // other value, including a custom model.
    const int cap = Text::equals(CurrentAiModel, QStringLiteral("gpt-5.6-luna"))
                            || Text::equals(CurrentAiModel, QStringLiteral("gpt-6-luna"))
                        ? 4096
                        : 8192;
    // Only a value above the cap is lowered, and then both the global and the field get it:
    // MaxTokens 5000 stays under "gpt-5" but becomes 4096 under "gpt-6-luna".
    if (MaxTokens > cap || settings::integerValue(w.TokensValue->text()) > cap) {
        MaxTokens = cap;
        w.TokensValue->setText(QString::number(cap));
    }
}
void SetDefaultTokenLimit()
{
    auto& w = PreferencesWindow::instance();
    const QString text = w.aiModelInput->currentText();
    // A menu text that matches no row leaves 4096, for both the field and MaxTokens.
    int limit = 4096;
    for (const auto& m : MODELS)
        if (Text::equals(text, QString::fromLatin1(m.name)))
            limit = m.limit;
    w.TokensValue->setText(QString::number(limit));
    MaxTokens = limit;
}
void SetContextMaxTokens()
{
    auto& w = PreferencesWindow::instance();
    // The ceiling is checked first, on the global or the field; the floor only on the global,
    // where a value under 1 is replaced by 4096.
    if (ContextMaxTokens > 32000 || settings::integerValue(w.ContextTokensValue->text()) > 32000) {
        ContextMaxTokens = 32000;
        w.ContextTokensValue->setText(QStringLiteral("32000"));
    }
    if (ContextMaxTokens < 1) {
        ContextMaxTokens = 4096;
        w.ContextTokensValue->setText(QStringLiteral("4096"));
    }
}
void SetPromptPrefs() {}
void ApplyConversationFieldCharset(const QString&) {}
int GetImageGenTokens() { return 24; }
} // namespace Globals

namespace pending {
QString makerChatProxy() { return QStringLiteral("http://127.0.0.1:8077/orvane/openai-proxy/"); }
QString makerImageProxy() { return QStringLiteral("http://127.0.0.1:8077/orvane/image-proxy/"); }
void hideHttpsLock() {}
void restartHttpsProbe() {}
void setDebugTrimConvo(bool) {}
void setDebugMaxTokens(const QString&) {}
void setImageGenTokens(const QString&) {}
void clearConversationField() {}
bool sendButtonReadsCancel() { return false; }
int conversationFieldTextSize() { return s_fieldSize; }
void setConversationFieldTextSize(int size) { s_fieldSize = size; }
void handleLanguage() {}
} // namespace pending
