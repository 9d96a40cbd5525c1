#include "conversations/ConversationWindow.h"

#include "app/Globals.h"
#include "app/MenuCommands.h"
#include "chat/ChatGlobals.h"

#include <QPlainTextEdit>

using namespace Qt::Literals::StringLiterals;

ConversationWindow::ConversationWindow() : Window<ConversationWindow>({300, 235})
{
    setObjectName(u"ConversationWindow"_s);
    setWindowTitle(u"Conversation"_s);
    setCarriesMenuBar(true);

    ConversationField = new QPlainTextEdit(content());
    ConversationField->setObjectName(u"ConversationField"_s);
    ConversationField->setReadOnly(true);
    form().add(ConversationField, {10, 10, 280, 215}, anchorsFrom("LTRB"));
}

void ConversationWindow::Event_Open() { Globals::ApplyConversationFieldCharset(Globals::UserCharset); }

void ConversationWindow::AddMenuHandlers() { MenuCommands::bindShared(*this); }
