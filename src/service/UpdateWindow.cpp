#include "service/UpdateWindow.h"

using namespace Qt::Literals::StringLiterals;

UpdateWindow::UpdateWindow() : Window<UpdateWindow>({252, 185})
{
    setObjectName(u"UpdateWindow"_s);
    setWindowTitle(u"Update Available"_s);
    setCarriesMenuBar(true);
}
