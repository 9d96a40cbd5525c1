// The main window's handlers of its HTTPS probe socket, and its preferences-file step.
#include "app/MainWin.h"

#include "chat/core/ReplyMessages.h"
#include "platform/widgets/MessageBox.h"
#include "settings/Preferences.h"
#include "state/Globals.h"

#include <QLabel>

using namespace Qt::Literals::StringLiterals;

void MainWin::CreatePreferencesFile() { settings::CreatePreferencesFile(); }

// Each send-progress report only puts the SSL check on the status line; the byte counts are not
// read.
bool MainWin::HTTPSSecureSocket_SendProgress(qint64, qint64)
{
    Status->setText(u"Checking SSL availability..."_s);
    return false;
}

// Any received page, whatever its status, clears the status line.
void MainWin::HTTPSSecureSocket_PageReceived(const QString&, int, const HttpHeaderList&, const QByteArray&)
{
    Status->setText({});
}

// While an endpoint test runs, probe errors are ignored; otherwise a non-empty box text opens a
// message box and the status text always replaces the status line, even when empty.
void MainWin::HTTPSSecureSocket_Error(int code)
{
    if (Globals::TestingInProgress)
        return;
    const chat::ReplyNotice notice = chat::probeErrorNotice(code);
    if (!notice.box.isEmpty())
        Ui::MsgBox(notice.box);
    Status->setText(notice.status);
}
