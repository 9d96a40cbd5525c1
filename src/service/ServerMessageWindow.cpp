#include "service/ServerMessageWindow.h"

#include "app/MenuCommands.h"
#include "platform/Fields.h"
#include "platform/Fonts.h"

#include <QLabel>
#include <QPlainTextEdit>

using namespace Qt::Literals::StringLiterals;

ServerMessageWindow::ServerMessageWindow() : Window<ServerMessageWindow>({308, 167})
{
    setObjectName(u"ServerMessageWindow"_s);
    setWindowTitle(u"Server Message"_s);
    setCloseButtonOnly();
    setContentMinimumSize({308, 167});
    setContentMaximumSize({308, 167});

    StaticText1 = new QLabel(u"Message from Brackwell SW:"_s, content());
    StaticText1->setObjectName(u"StaticText1"_s);
    StaticText1->setTextFormat(Qt::PlainText);
    StaticText1->setFont(Fonts::font(u"System"_s, 12));
    form().add(StaticText1, {4, 5, 303, 20});

    // Remote text: plain text only, never rich text.
    ServerMessageText = new QPlainTextEdit(content());
    ServerMessageText->setObjectName(u"ServerMessageText"_s);
    ServerMessageText->setReadOnly(true);
    ServerMessageText->setFont(Fonts::font(u"System"_s, 12));
    Ui::SetText(ServerMessageText, u"Server Message\r"_s);
    form().add(ServerMessageText, {-1, 30, 310, 138});
}

void ServerMessageWindow::AddMenuHandlers() { MenuCommands::bindShared(*this); }
