#include "usage/UsageWin.h"

#include <QLabel>

using namespace Qt::Literals::StringLiterals;

UsageWin::UsageWin() : Window<UsageWin>({284, 266})
{
    setObjectName(u"UsageWin"_s);
    setWindowTitle(u"Usage"_s);
    setCloseButtonOnly();

    trafficlight = new QLabel(content());
    trafficlight->setObjectName(u"trafficlight"_s);
    form().add(trafficlight, {184, 16, 16, 16});
    usagelevellabel = new QLabel(content());
    usagelevellabel->setObjectName(u"usagelevellabel"_s);
    form().add(usagelevellabel, {206, 16, 70, 16});
}
