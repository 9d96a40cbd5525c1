#include "conversations/ConversationWindow.h"

#include "state/Globals.h"
#include "chat/ChatGlobals.h"

#include <QPlainTextEdit>

using namespace Qt::Literals::StringLiterals;

ConversationWindow::ConversationWindow() : Window<ConversationWindow>({300, 235})
{
    setObjectName(u"ConversationWindow"_s);
    setAnswersSharedCommands(true);
    setWindowTitle(u"Conversation"_s);
    setCarriesMenuBar(true);

    ConversationField =
        place(new QPlainTextEdit(content()), u"ConversationField"_s, {10, 10, 280, 215}, anchorsFrom("LTRB"));
    ConversationField->setReadOnly(true);
}

void ConversationWindow::Event_Open() { Globals::ApplyConversationFieldCharset(Globals::UserCharset); }
