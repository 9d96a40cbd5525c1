#include "service/DebugTools.h"

#include "state/Globals.h"
#include "chat/ChatGlobals.h"
#include "platform/Fields.h"
#include "service/ServiceGlobals.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

DebugTools::DebugTools() : Window<DebugTools>({334, 280})
{
    setObjectName(u"DebugTools"_s);
    setAnswersSharedCommands(true);
    setWindowTitle(u"Debug Tools"_s);
    setCarriesMenuBar(true);

    DebugMessages = place(new QLabel(content()), u"DebugMessages"_s, {8, 8, 310, 20});
    DebugTotalTokens = place(new QLabel(content()), u"DebugTotalTokens"_s, {8, 32, 310, 20});
    DebugMaxTokens = place(new QLabel(content()), u"DebugMaxTokens"_s, {8, 56, 310, 20});
    DebugTrimConvo = place(new QCheckBox(u"Trim conversation"_s, content()), u"DebugTrimConvo"_s, {8, 80, 310, 20});
}

namespace Globals {

void ShowDebugCounts()
{
    if (!DebugWindowOpen)
        return;
    DebugTools& debug = DebugTools::instance();
    Ui::SetText(debug.DebugMessages, QString::number(ConversationArray.size()));
    Ui::SetText(debug.DebugTotalTokens,
                QString::number(EstimateContextTokens()) + u"/"_s + QString::number(ContextMaxTokens));
}

void ShowDebugRequestTrace(const QString& trace)
{
    if (DebugWindowOpen)
        Ui::SetText(DebugTools::instance().DebugMessages, trace);
}

} // namespace Globals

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
