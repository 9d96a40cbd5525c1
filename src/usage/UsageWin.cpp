#include "usage/UsageWin.h"

#include <QLabel>

using namespace Qt::Literals::StringLiterals;

UsageWin::UsageWin() : Window<UsageWin>({284, 266})
{
    setObjectName(u"UsageWin"_s);
    setWindowTitle(u"Usage"_s);
    setCloseButtonOnly();

    trafficlight = place(new QLabel(content()), u"trafficlight"_s, {184, 16, 16, 16});
    usagelevellabel = place(new QLabel(content()), u"usagelevellabel"_s, {206, 16, 70, 16});
}
