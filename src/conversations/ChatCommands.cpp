// The chat's own commands: clear, start anew, keep the end in view, print, export and load.
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "conversations/ConversationsGlobals.h"
#include "conversations/NewConversationDialog.h"
#include "conversations/core/SavedChat.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/Fields.h"
#include "platform/Files.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Printing.h"
#include "platform/Text.h"
#include "state/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString TEXT_FILTER = u"Text Files (*.txt);;All Files (*)"_s;

// Exported chats are the user's own files: readable as any file the user makes.
constexpr QFileDevice::Permissions EXPORT_PERMISSIONS =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

QString shortDate() { return Globals::GetShortDateTime().section(QChar(u' '), 0, 0); }

void setStatus(const QString& text) { Ui::SetText(MainWin::instance().Status, text); }

// Reads a chosen file whole, up to the load limit; nothing (after its message) when it can't be had. The
// user chose it, so a link is followed, but a FIFO or a device is never opened.
std::optional<QByteArray> readChosenFile(const QString& path)
{
    const Files::WholeFile file = Files::readWholeFile(path, conversations::LOAD_LIMIT, Files::Links::Follow);
    if (file.tooLarge)
        Ui::MsgBox(u"This conversation is too large to open safely."_s);
    else if (!file.bytes)
        Ui::MsgBox(u"Unable to open conversation file '"_s + QFileInfo(path).fileName() + u"'."_s);
    return file.bytes;
}

} // namespace

namespace Globals {

void ClearChat()
{
    // An answer still on its way belongs to the conversation it was asked in, no longer to this chat.
    ++ConversationNumber;
    ConversationHistory.clear();
    Ui::SetText(MainWin::instance().ConversationField, {});
    ConversationArray.clear();
}

void NewChat() { NewConversationDialog::instance().ShowModal(); }

void UpdateScrollPosition()
{
    QPlainTextEdit* field = MainWin::instance().ConversationField;
    field->moveCursor(QTextCursor::End);
    field->verticalScrollBar()->setValue(field->verticalScrollBar()->maximum());
}

void PrintConversation()
{
    QPlainTextEdit* field = MainWin::instance().ConversationField;
    QFont font(field->font().family());
    font.setPointSizeF(12);
    switch (Printing::PrintText(&MainWin::instance(), Ui::Text(field), font)) {
    case Printing::Outcome::Cancelled:
        Ui::MsgBox(u"Print cancelled."_s);
        break;
    case Printing::Outcome::OpenFailed:
        Ui::MsgBox(u"Failed to open printer."_s);
        break;
    case Printing::Outcome::Printed:
        break;
    }
}

bool SaveChat(const QString& text)
{
    const QString path = FileDialogs::SaveFileName(QApplication::activeWindow(),
                                                   conversations::savedChatDefaultName(shortDate()), TEXT_FILTER);
    if (path.isEmpty())
        return true;
    const QByteArray bytes = conversations::savedChatBytes(text, GetShortDateTime(), UserCharset);
    if (const QString reason = Files::writeAtomically(path, bytes, EXPORT_PERMISSIONS, Files::Links::Follow);
        !reason.isEmpty()) {
        Ui::MsgBox(u"The chat could not be saved."_s + CR + CR + QDir::toNativeSeparators(path) + u": "_s + reason);
        return false;
    }
    if (const QString notice = conversations::lostCharactersNotice(text, UserCharset); !notice.isEmpty())
        Ui::MsgBox(notice);
    return true;
}

void LoadSavedChat()
{
    setStatus(u"Loading conversation..."_s);
    const QString path = FileDialogs::OpenFileName(QApplication::activeWindow(), TEXT_FILTER);
    if (path.isEmpty()) {
        setStatus({});
        return;
    }
    if (!Text::endsWith(path, u".txt"_s)) {
        Ui::MsgBox(u"Please select a Orvane Chat file."_s);
        setStatus({});
        return;
    }
    const std::optional<QByteArray> bytes = readChosenFile(path);
    if (!bytes) {
        setStatus({});
        return;
    }
    const QString text = conversations::savedChatTranscript(*bytes, UserCharset);
    ++ConversationNumber;
    ConversationHistory = text;
    CurrentConversation.clear();
    LoadMessages();
    Ui::SetText(MainWin::instance().ConversationField, text);
    setStatus({});
}

} // namespace Globals
