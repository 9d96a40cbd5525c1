#include "chat/ChatGlobals.h"

#include "state/Globals.h"
#include "chat/core/Models.h"
#include "platform/widgets/Fields.h"
#include "platform/Text.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingsGlobals.h"

#include <QComboBox>
#include <QLineEdit>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint32 CONTEXT_LIMIT_MAX = 32000;
constexpr qint32 CONTEXT_LIMIT_FALLBACK = 4096;

using TokenField = QLineEdit* PreferencesWindow::*;

// A token field of the settings window as a number. While the window isn't built it counts as the limit in
// force: that is what the window shows once it is built.
qint64 shownLimit(TokenField field, qint32 inForce)
{
    if (const PreferencesWindow* window = PreferencesWindow::existing())
        return Text::leadingInteger(Ui::Text(window->*field));
    return inForce;
}

// Only a window that exists is written; one built later takes the limits from the settings.
void show(TokenField field, qint32 value)
{
    if (PreferencesWindow* window = PreferencesWindow::existing())
        Ui::SetText(window->*field, QString::number(value));
}

// The model menu's choice; while the window isn't built, the row it shows once it is.
QString modelChoice()
{
    if (const PreferencesWindow* window = PreferencesWindow::existing())
        return Ui::Text(window->aiModelInput);
    return Globals::ModelMenuRow();
}

} // namespace

namespace Globals {

QString EffectiveChatModel()
{
    // A settings window closed by Cancel is gone; one made afresh would only show its form's placeholder row,
    // so while there is none the choice in force is the current model's.
    const PreferencesWindow* settings = PreferencesWindow::existing();
    return chat::requestModel(settings ? std::optional(Ui::Text(settings->aiModelInput)) : std::nullopt);
}

void SetMaxTokens()
{
    const qint32 cap = chat::replyCap(CurrentAiModel);
    if (MaxTokens > cap || shownLimit(&PreferencesWindow::TokensValue, MaxTokens) > cap) {
        MaxTokens = cap;
        show(&PreferencesWindow::TokensValue, cap);
    }
}

void SetDefaultTokenLimit()
{
    const qint32 limit = chat::defaultReplyLimit(modelChoice());
    show(&PreferencesWindow::TokensValue, limit);
    MaxTokens = limit;
}

void SetContextMaxTokens()
{
    if (ContextMaxTokens > CONTEXT_LIMIT_MAX ||
        shownLimit(&PreferencesWindow::ContextTokensValue, ContextMaxTokens) > CONTEXT_LIMIT_MAX) {
        ContextMaxTokens = CONTEXT_LIMIT_MAX;
        show(&PreferencesWindow::ContextTokensValue, CONTEXT_LIMIT_MAX);
    }
    if (ContextMaxTokens < 1) {
        ContextMaxTokens = CONTEXT_LIMIT_FALLBACK;
        show(&PreferencesWindow::ContextTokensValue, CONTEXT_LIMIT_FALLBACK);
    }
}

} // namespace Globals
