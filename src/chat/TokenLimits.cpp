#include "chat/ChatGlobals.h"

#include "state/Globals.h"
#include "chat/core/Models.h"
#include "platform/widgets/Fields.h"
#include "platform/Text.h"
#include "settings/PreferencesWindow.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint32 CONTEXT_LIMIT_MAX = 32000;
constexpr qint32 CONTEXT_LIMIT_FALLBACK = 4096;

// Naming the settings window creates it (hidden) when it isn't there.
QComboBox* modelMenu() { return PreferencesWindow::instance().aiModelInput; }
QLineEdit* tokensField() { return PreferencesWindow::instance().TokensValue; }
QLineEdit* contextTokensField() { return PreferencesWindow::instance().ContextTokensValue; }

QString textOf(const QWidget* control) { return Ui::Text(control); }
void setText(QLineEdit* field, qint32 value) { Ui::SetText(field, QString::number(value)); }

} // namespace

namespace Globals {

QString EffectiveChatModel()
{
    // A settings window closed by Cancel is gone; one made afresh would only show its form's placeholder row,
    // so while there is none the choice in force is the current model's.
    const PreferencesWindow* settings = PreferencesWindow::existing();
    return chat::requestModel(settings ? std::optional(textOf(settings->aiModelInput)) : std::nullopt);
}

void SetMaxTokens()
{
    const qint32 cap = chat::replyCap(CurrentAiModel);
    if (MaxTokens > cap || Text::leadingInteger(textOf(tokensField())) > cap) {
        MaxTokens = cap;
        setText(tokensField(), cap);
    }
}

void SetDefaultTokenLimit()
{
    const qint32 limit = chat::defaultReplyLimit(textOf(modelMenu()));
    setText(tokensField(), limit);
    MaxTokens = limit;
}

void SetContextMaxTokens()
{
    if (ContextMaxTokens > CONTEXT_LIMIT_MAX ||
        Text::leadingInteger(textOf(contextTokensField())) > CONTEXT_LIMIT_MAX) {
        ContextMaxTokens = CONTEXT_LIMIT_MAX;
        setText(contextTokensField(), CONTEXT_LIMIT_MAX);
    }
    if (ContextMaxTokens < 1) {
        ContextMaxTokens = CONTEXT_LIMIT_FALLBACK;
        setText(contextTokensField(), CONTEXT_LIMIT_FALLBACK);
    }
}

} // namespace Globals
