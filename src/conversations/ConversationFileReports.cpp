// The conversation file steps as the chat takes them: what went wrong is told to the user.
#include "state/Globals.h"
#include "app/MainWin.h"
#include "conversations/ConversationsGlobals.h"
#include "conversations/core/ConversationFiles.h"
#include "conversations/core/SavedChat.h"
#include "platform/widgets/MessageBox.h"

namespace Globals {

// Appends through appendConversationEntry. A non-empty failure is reported by the main window,
// together with the path it concerns, and the lost characters are returned in every case.
QString UpdateConversation(const QString& text)
{
    const conversations::AppendedEntry appended = conversations::appendConversationEntry(text);
    if (!appended.failure.isEmpty())
        MainWin::instance().ReportConversationWriteFailure(appended.path, appended.failure);
    return appended.lost;
}

// The same steps as UpdateConversation, but for the named earlier conversation's file.
QString UpdateEarlierConversation(const QString& name, const QString& text)
{
    const conversations::AppendedEntry appended = conversations::appendToEarlierConversation(name, text);
    if (!appended.failure.isEmpty())
        MainWin::instance().ReportConversationWriteFailure(appended.path, appended.failure);
    return appended.lost;
}

QString ReadConversationFile(const QString& path)
{
    const conversations::ConversationBytes read = conversations::readConversationBytes(path);
    // A problem is shown, yet decoding still runs on whatever bytes the read returned.
    if (!read.problem.isEmpty())
        Ui::MsgBox(read.problem);
    // The bytes are decoded with the user's charset into the stored text form.
    return conversations::storedConversationText(read.bytes, UserCharset);
}

} // namespace Globals
