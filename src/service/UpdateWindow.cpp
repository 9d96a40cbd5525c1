/*
 * Builds the fixed-size window that offers a newer version: a read-only change-log box and two
 * buttons. ParseUpdateInfo shows it when the notice's version is newer, fills the box through
 * CreateNotification, and then sets Globals::AppUpdateURL. The download button reads that address
 * only at click time, so the order in which ParseUpdateInfo does these steps does not matter to
 * it.
 */
#include "service/UpdateWindow.h"

#include "appearance/AppearanceGlobals.h"
#include "state/Globals.h"
#include "platform/widgets/Fields.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Keyboard.h"
#include "platform/Text.h"
#include "platform/widgets/WebPages.h"
#include "service/ServiceGlobals.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

UpdateWindow::UpdateWindow() : Window<UpdateWindow>({252, 185})
{
    setObjectName(u"UpdateWindow"_s);
    setWindowTitle(u"Update Available"_s);
    setCarriesMenuBar(true);
    setCloseButtonOnly();
    setContentMinimumSize({252, 185});
    setContentMaximumSize({252, 185});

    // Remote text: plain text only, never rich text.
    ChangeLogText =
        place(new QPlainTextEdit(content()), u"ChangeLogText"_s, {-1, -1, 254, 142}, Fonts::font(u"System"_s, 9));
    ChangeLogText->setReadOnly(true);

    PushButton1 = place(new QPushButton(u"Download Update"_s, content()), u"PushButton1"_s, {20, 153, 130, 20},
                        Fonts::font(u"System"_s, 12));
    PushButton2 = place(new QPushButton(u"Later"_s, content()), u"PushButton2"_s, {162, 153, 69, 20},
                        Fonts::font(u"System"_s, 12));

    connect(PushButton1, &QPushButton::clicked, this, &UpdateWindow::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &UpdateWindow::PushButton2_Action);
}

void UpdateWindow::ApplyCurrentState() { Globals::ApplyAppearance(*this, appearance::WindowId::UpdateWindow); }

// The download page comes from a file fetched without any proof of origin: only a web address is
// opened, never a file, a script or another program's scheme.
void UpdateWindow::PushButton1_Action()
{
    // Read at click time; when it is empty or not a web address, nothing is opened and the window
    // still closes.
    const QString address = Globals::AppUpdateURL;
    if (WebPages::isWebAddress(address)) {
        WebPages::openAddress(address);
        Globals::OpenUrl(address, u"OrvaneUpdate.html"_s);
    }
    close();
}

void UpdateWindow::PushButton2_Action() { close(); }

bool UpdateWindow::Event_KeyDown(QKeyEvent* event)
{
    // The modifier state comes from Keyboard::Now rather than from the event; the handler returns
    // false in every case, including after closing.
    if (event->key() == Qt::Key_W && (Keyboard::Now() & Qt::ControlModifier))
        close();
    return false;
}

namespace Globals {

void CreateNotification(const QString& text)
{
    UpdateWindow& window = UpdateWindow::instance();
    // Shown and raised directly, so a second notice brings an already open window to the front
    // with the new text.
    window.show();
    window.raise();
    // The change log is passed through Text::shortened before it is set.
    Ui::SetText(window.ChangeLogText, Text::shortened(text));
}

} // namespace Globals
