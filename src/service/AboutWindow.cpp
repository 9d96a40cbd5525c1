#include "service/AboutWindow.h"

#include "state/Globals.h"
#include "state/Version.h"
#include "app/Pictures.h"
#include "appearance/AppearanceGlobals.h"
#include "platform/Fonts.h"

#include <QLabel>

using namespace Qt::Literals::StringLiterals;

AboutWindow::AboutWindow() : Window<AboutWindow>({365, 155})
{
    setObjectName(u"AboutWindow"_s);
    setAnswersSharedCommands(true);
    setWindowTitle(u"About"_s);
    setCarriesMenuBar(true);
    setCloseButtonOnly();
    setContentMinimumSize({365, 155});
    setContentMaximumSize({365, 155});

    AppIconAboutMenu = place(new QLabel(content()), u"AppIconAboutMenu"_s, {14, 14, 128, 128});
    AppIconAboutMenu->setPixmap(Pictures::Brackwell2026128());
    AppIconAboutMenu->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    AppTitle = place(new QLabel(u"Orvane"_s, content()), u"AppTitle"_s, {160, 40, 190, 24},
                     Fonts::font(u"Chicago"_s, 16));
    AboutVersionLabel = place(new QLabel(content()), u"AboutVersionLabel"_s, {160, 70, 190, 20},
                              Fonts::font(u"System"_s, 12));

    RemoteTokenRequestThread =
        new CoopThread(this, [this](CoopThread::Done done) { RemoteTokenRequestThread_Run(done); });
    RemoteTokenRequestThread->setObjectName(u"RemoteTokenRequestThread"_s);
}

void AboutWindow::Event_Open()
{
    Globals::SetDefaultFonts();
    Globals::RefreshTheme(Globals::CurrentTheme);
    AboutVersionLabel->setText(u"UB v"_s + Version::Text);
}
