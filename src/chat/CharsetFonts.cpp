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
    if (trimmed.isEmpty() || Text::equals(trimmed, u"Western"_s))
        return;
    setFamily(MainWin::instance().ChatPromptInput, chat::fieldFontFamily(charset));
}

void ApplyConversationFieldCharset(const QString& charset)
{
    const QString family = chat::fieldFontFamily(charset);
    // Naming the browser and the viewer creates them, and their open steps come back here (a window being
    // opened counts as existing, so each is made once). Name them all first so this call has the last word.
    MainWin& main = MainWin::instance();
    QWidget* fileList = Conversations::instance().FileList;
    QWidget* viewerField = ConversationWindow::instance().ConversationField;
    for (QWidget* field : {static_cast<QWidget*>(main.ConversationField), static_cast<QWidget*>(main.ChatPromptInput),
                           fileList, viewerField})
        setFamily(field, family);
}

} // namespace Globals
