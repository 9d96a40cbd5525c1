#include "service/ServerMessageWindow.h"

#include "app/MenuCommands.h"

using namespace Qt::Literals::StringLiterals;

ServerMessageWindow::ServerMessageWindow() : Window<ServerMessageWindow>({308, 167})
{
    setObjectName(u"ServerMessageWindow"_s);
    setWindowTitle(u"Server Message"_s);
}

void ServerMessageWindow::AddMenuHandlers() { MenuCommands::bindShared(*this); }
