// What the maker's notice file does to the program: update offers, server messages, the remote lock, and
// the release of the Send button at start-up.
#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/RequestSockets.h"
#include "platform/widgets/Fields.h"
#include "platform/widgets/MessageBox.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"
#include "service/core/NoticeFile.h"
#include "service/ServerMessageWindow.h"
#include "service/ServiceGlobals.h"
#include "service/UpdateWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace Globals {

void GetUpdateData()
{
    auto* socket = new MyHTTPSocket(QCoreApplication::instance());
    RequestType = RequestKind::Get;
    socket->GetURL(ServiceEndpoints::noticeFile());
}

bool RemoteLockActive()
{
    const MainWin* main = MainWin::existing();
    return main && main->RemoteLocked;
}

void NoticeUnreadable()
{
    NoticeUnavailable = true;
    // Only a lock stops the chat; a notice that could not be read never does.
    if (MainWin* main = MainWin::existing())
        main->SetSendEnabled(true);
}

bool NoticeSettled() { return UpdateInfo.size() > 5 || NoticeUnavailable; }

void ParseUpdateInfo(const QString& text)
{
    MainWin& main = MainWin::instance();
    const service::NoticeOutcome notice =
        service::decideNotice(service::parseNoticeRecords(text), service::LOCAL_VERSION);

    bool lockedNow = false;
    if (!notice.valid) {
        main.Status->setText(u"Error: Couldn't fetch update information"_s);
        NoticeUnavailable = true;
    } else {
        ServerMessage = notice.serverMessage;
        ChangeLogData = notice.changeLog;

        if (notice.offerUpdate) {
            UpdateWindow::instance().ShowInFront();
            if (!ChangeLogData.isEmpty())
                CreateNotification(ChangeLogData);
            AppUpdateURL = notice.updateUrl;
        }

        main.Status->setText({});

        if (notice.urlKeyMissing)
            Ui::MsgBox(u"Update Error: Update URL key not found"_s);

        if (!ServerMessage.isEmpty()) {
            ServerMessageWindow& window = ServerMessageWindow::instance();
            window.ShowInFront();
            Ui::SetText(window.ServerMessageText, Text::shortened(ServerMessage));
        }

        if (notice.lock) {
            main.RemoteLocked = true;
            lockedNow = true;
            Ui::SetText(main.ChatPromptInput, service::LOCK_TEXT);
            main.ChatPromptInput->setEnabled(false);
            main.SendButton->setEnabled(false);
        }
    }

    // A lock from an earlier file still holds: only an unlocked run gets Send back.
    if (!lockedNow)
        main.SetSendEnabled(true);
}

} // namespace Globals
