#include "conversations/Conversations.h"

#include "state/Globals.h"
#include "chat/ChatGlobals.h"

#include <QHeaderView>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

Conversations::Conversations() : Window<Conversations>({300, 188})
{
    setObjectName(u"Conversations"_s);
    setAnswersSharedCommands(true);
    setWindowTitle(u"Conversations"_s);
    setCarriesMenuBar(true);
    setCloseButtonOnly();

    FileList = place(new QTreeWidget(content()), u"FileList"_s, {-1, -1, 302, 165});
    FileList->setColumnCount(2);
    FileList->header()->hide();
    FileList->setRootIsDecorated(false);
}

void Conversations::Event_Open() { Globals::ApplyConversationFieldCharset(Globals::UserCharset); }
