#include "service/DebugTools.h"

#include "app/Globals.h"
#include "app/MenuCommands.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

DebugTools::DebugTools() : Window<DebugTools>({334, 280})
{
    setObjectName(u"DebugTools"_s);
    setWindowTitle(u"Debug Tools"_s);
    setCarriesMenuBar(true);

    DebugMessages = place(new QLabel(content()), u"DebugMessages"_s, {8, 8, 310, 20});
    DebugTotalTokens = place(new QLabel(content()), u"DebugTotalTokens"_s, {8, 32, 310, 20});
    DebugMaxTokens = place(new QLabel(content()), u"DebugMaxTokens"_s, {8, 56, 310, 20});
    DebugTrimConvo = place(new QCheckBox(u"Trim conversation"_s, content()), u"DebugTrimConvo"_s, {8, 80, 310, 20});
}

void DebugTools::Event_Open() { DebugMaxTokens->setText(QString::number(Globals::MaxTokens)); }

void DebugTools::Event_Close()
{
    CurrentTest.clear();
    Globals::TestingInProgress = false;
    Globals::DebugWindowOpen = false;
}

bool DebugTools::Event_KeyDown(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Close)) {
        close();
        return true;
    }
    return false;
}

void DebugTools::AddMenuHandlers() { MenuCommands::bindShared(*this); }
