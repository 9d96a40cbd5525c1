// The user's end of a chat: the prompt field's keys, Send, the request thread, and what the reply side
// asks of the main window afterwards (the answer's view, speaking it).
#include "state/Globals.h"
#include "app/MainGlobals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "conversations/ConversationsGlobals.h"
#include "platform/widgets/Fields.h"
#include "platform/widgets/Keyboard.h"
#include "platform/Speech.h"
#include "platform/Text.h"
#include "service/core/TestRequests.h"
#include "settings/core/SettingsCoreGlobals.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

// Modifiers are read as the keyboard stands now, not as the event recorded them. Return sends by the rule the
// settings' defaults settle, so it sends from the first moment, also before the start-up step has run.
bool MainWin::ChatPromptInput_KeyDown(QKeyEvent* event)
{
    const int key = event->key();
    if (Globals::EnterSends(Globals::UseEnterAsSend) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (Keyboard::Now() & (Qt::ShiftModifier | Qt::AltModifier)) {
            // A line break where the field's own Return would put it: at the caret, over the selection.
            ChatPromptInput->textCursor().insertText(u"\n"_s);
            ChatPromptInput->ensureCursorVisible();
            return true;
        }
        // Exactly as a click: a disabled Send sends nothing.
        SendButton->click();
        return true;
    }
    if (key == Qt::Key_A && (Keyboard::Now() & Qt::ControlModifier)) {
        ChatPromptInput->selectAll();
        return true;
    }
    return false;
}

// A paste gets the charset's font; text stays Unicode until it leaves the program.
void MainWin::ChatPromptInput_TextChange()
{
    if (!Globals::ChatPromptInputPastePending)
        return;
    Globals::ChatPromptInputPastePending = false;
    Globals::ApplyChatPromptInputCharset(Globals::UserCharset);
}

void MainWin::SendButton_Action()
{
    // A locked chat holds the lock text in the prompt: it must never go out as a chat.
    if (RemoteLocked)
        return;
    // Line breaks at its end (a Return the field took before Return sent) would stand as a blank line in the
    // transcript and in what is sent.
    QString prompt = Ui::Text(ChatPromptInput);
    while (prompt.endsWith(u'\r') || prompt.endsWith(u'\n'))
        prompt.chop(1);
    if (prompt.isEmpty())
        return;

    // Text is Unicode in memory; the charset's Mac encoding applies where the request is written.
    Globals::CurrentPrompt = prompt;
    Globals::UpdateConversationHistory(Globals::LocalisedID(), prompt);

    QString request;
    if (Text::isTrue(Globals::TrimConversation)) {
        for (const QString& entry : std::as_const(Globals::ConversationArray))
            request += entry + u' ';
    } else {
        request = Globals::ConversationHistory;
    }
    Globals::ShowConversationHistory(ConversationField);
    Globals::PostContent = Globals::FormatPrompt(request);

    QueueChat(Globals::PostContent, false);

    ChatPromptInput->clear();
    Globals::ApplyChatPromptInputCharset(Globals::UserCharset);
    Globals::UpdateScrollPosition();
}

void MainWin::QueueChat(const QString& content, bool test)
{
    chat::ChatSend send = chat::currentSend();
    send.messages.prompt = content;
    PendingChats.append({std::move(send), test});
    RequestThread->Run();
}

void MainWin::RequestThread_Run(CoopThread::Done done)
{
    // A chat never goes out without the key nor to an address not settled yet: until the keyring has answered
    // and the one-second start-up step has run, it waits for them. The thread stays running meanwhile, so
    // chats queued in between go with it, each as its own Send took it.
    if (Globals::DeferUntilStartupSettled(this, [this, done]() mutable { RequestThread_Run(std::move(done)); }))
        return;
    QList<PendingChat> chats = std::exchange(PendingChats, {});
    if (chats.isEmpty()) {
        chat::ChatSend send = chat::currentSend();
        send.messages.prompt = Globals::PostContent;
        chats.append({std::move(send), false});
    }
    // The test's chat first, so the shared prompt is the user's once both are out.
    std::stable_partition(chats.begin(), chats.end(), [](const PendingChat& chat) { return chat.test; });
    for (const PendingChat& chat : std::as_const(chats)) {
        if (chat.test) {
            testrequests::markNextRequest(RequestKind::Post);
            // The stage ended before the thread ran: unmarked, its answer would be taken for the user's.
            if (!testrequests::pendingTag(RequestKind::Post).isTest())
                continue;
        }
        Globals::RequestType = RequestKind::Post;
        Globals::PostContent = chat.send.messages.prompt;
        Globals::ChatPrompt = chat.send.messages.prompt;
        Globals::POSTStandard(chat.send);
    }
    done();
}

namespace Globals {

// The caret rests a little inside the new answer and the view moves three lines on from there; it is not
// taken to the end of the answer.
void UpdateResponseScrollPosition(const QString&, qsizetype position)
{
    QPlainTextEdit* field = MainWin::instance().ConversationField;
    Ui::SetCaret(field, position + 100);
    QScrollBar* bar = field->verticalScrollBar();
    bar->setValue(bar->value() + 3);
}

void SpeakResponse(const QString& text) { Speech::say(Ui::toFieldText(text)); }

} // namespace Globals
