/*
 * Sets the font family of the conversation and prompt fields from a charset, leaving the text size
 * alone. ApplyConversationFieldCharset stores the family in Globals::ConversationFieldFamily, so
 * the browser and the viewer, when built later, take it through ApplyConversationFieldFamily. The
 * prompt-only variant changes nothing for a blank or Western charset.
 */
#include "chat/ChatGlobals.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/core/Charsets.h"
#include "conversations/ConversationWindow.h"
#include "conversations/Conversations.h"
#include "platform/widgets/Fonts.h"
#include "platform/Text.h"

#include <QPlainTextEdit>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// Only the family changes: the text size belongs to the settings.
void setFamily(QWidget* control, const QString& family)
{
    Fonts::registerSubstitutions();
    QFont font = control->font();
    font.setFamily(family);
    control->setFont(font);
}

} // namespace

namespace Globals {

void ApplyChatPromptInputCharset(const QString& charset)
{
    const QString trimmed = charset.trimmed();
    // A blank or Western charset leaves the prompt's current family in place.
    if (trimmed.isEmpty() || Text::equals(trimmed, u"Western"_s))
        return;
    setFamily(MainWin::instance().ChatPromptInput, chat::fieldFontFamily(charset));
}

void ApplyConversationFieldCharset(const QString& charset)
{
    // The family is stored before any field is set, so a window built afterwards finds it.
    ConversationFieldFamily = chat::fieldFontFamily(charset);
    MainWin& main = MainWin::instance();
    for (QWidget* field : {static_cast<QWidget*>(main.ConversationField), static_cast<QWidget*>(main.ChatPromptInput)})
        setFamily(field, ConversationFieldFamily);
    // The browser and the viewer take it when they are built (ApplyConversationFieldFamily).
    if (Conversations* browser = Conversations::existing())
        ApplyConversationFieldFamily(browser->FileList);
    if (ConversationWindow* viewer = ConversationWindow::existing())
        ApplyConversationFieldFamily(viewer->ConversationField);
}

void ApplyConversationFieldFamily(QWidget* field)
{
    // Empty until a charset has been applied; until then the field keeps its own font.
    if (!ConversationFieldFamily.isEmpty())
        setFamily(field, ConversationFieldFamily);
}

} // namespace Globals
