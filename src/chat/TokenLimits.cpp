#include "chat/ChatGlobals.h"

#include "state/Globals.h"
#include "chat/core/Models.h"
#include "platform/widgets/Fields.h"
#include "platform/Text.h"
#include "settings/PreferencesWindow.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint32 CONTEXT_LIMIT_MAX = 32000;
constexpr qint32 CONTEXT_LIMIT_FALLBACK = 4096;

// Naming the settings window creates it (hidden) when it isn't there.
QComboBox* modelMenu() { return PreferencesWindow::instance().aiModelInput; }

QString textOf(const QWidget* control) { return Ui::Text(control); }

// The settings window's two token fields. Start-up reads and writes them long before anyone opens the window:
// until it is first built, what they would hold is kept here (the form's text, or what was written since)
// and written into them when it is built.
struct TokenField {
    QLineEdit* PreferencesWindow::*control;
    const QString& formText;
    std::optional<QString> written;
};

TokenField& tokensField();
TokenField& contextTokensField();

// Tests start each case without windows: nothing kept for a window of an earlier case.
void forgetWrittenWithTheWindows()
{
    static const bool registered = (WindowRegistry::onDestroyAll([] {
                                        tokensField().written.reset();
                                        contextTokensField().written.reset();
                                    }),
                                    true);
    Q_UNUSED(registered);
}

TokenField& tokensField()
{
    static TokenField field{&PreferencesWindow::TokensValue, PreferencesWindow::TokensFormText, {}};
    forgetWrittenWithTheWindows();
    return field;
}

TokenField& contextTokensField()
{
    static TokenField field{&PreferencesWindow::ContextTokensValue, PreferencesWindow::ContextTokensFormText, {}};
    forgetWrittenWithTheWindows();
    return field;
}

QString textOf(const TokenField& field)
{
    if (const PreferencesWindow* window = PreferencesWindow::existing())
        return textOf(window->*field.control);
    return field.written.value_or(field.formText);
}

void setText(TokenField& field, qint32 value)
{
    const QString text = QString::number(value);
    if (PreferencesWindow* window = PreferencesWindow::existing()) {
        Ui::SetText(window->*field.control, text);
        return;
    }
    field.written = text;
    PreferencesWindow::whenBuilt([&field, text](PreferencesWindow& window) {
        Ui::SetText(window.*field.control, text);
        field.written.reset(); // the window holds it now; a window built again later starts from its form
    });
}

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
