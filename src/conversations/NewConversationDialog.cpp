/*
 * Asks whether to save the chat before a new one starts, offering Save, Cancel and Don't Save,
 * with Don't Save as the default. Save hides the question and runs SaveChat on
 * ConversationHistory. On success it goes on to DontSave, which clears the chat and the current
 * conversation; if the file could not be written, the question is shown again as a modal. Cancel
 * only hides the dialog. S and D with the control modifier are claimed at the shortcut-override
 * stage, then handled in Event_KeyDown.
 */
#include "conversations/NewConversationDialog.h"

#include "appearance/AppearanceGlobals.h"
#include "conversations/ConversationsGlobals.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Keyboard.h"
#include "state/Globals.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {
bool isCommand(const QKeyEvent* event, Qt::Key key)
{
    // Other modifiers may also be held; only the key and the control modifier are checked.
    return event->key() == key && (event->modifiers() & Qt::ControlModifier);
}
} // namespace

NewConversationDialog::NewConversationDialog() : Window<NewConversationDialog>({300, 105})
{
    setObjectName(u"NewConversationDialog"_s);
    setWindowTitle(u"Start a New Conversation?"_s);
    setPlacement(Placement::CentredOverParent);
    // Only a title hint is requested after the customize hint, so the frame offers no window
    // buttons and the question is answered through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setContentMinimumSize({300, 105});
    setContentMaximumSize({300, 105});

    const QFont system12 = Fonts::font(u"System"_s, 12);
    const QFont chicago12 = Fonts::font(u"Chicago"_s, 12);
    StaticText1 =
        place(new QLabel(u"Do you want to save the current conversation before starting a new one?"_s, content()),
              u"StaticText1"_s, {20, 14, 260, 42}, system12);
    StaticText1->setWordWrap(true);
    NewConvoSave = place(new QPushButton(u"Save"_s, content()), u"NewConvoSave"_s, {20, 68, 56, 20}, chicago12);
    NewConvoCancel = place(new QPushButton(u"Cancel"_s, content()), u"NewConvoCancel"_s, {84, 68, 66, 20}, chicago12);
    NewConvoDontSave =
        place(new QPushButton(u"Don't Save"_s, content()), u"NewConvoDontSave"_s, {194, 68, 86, 20}, chicago12);
    // Return answers Don't Save.
    NewConvoDontSave->setDefault(true);

    connect(NewConvoSave, &QPushButton::clicked, this, &NewConversationDialog::NewConvoSave_Action);
    connect(NewConvoDontSave, &QPushButton::clicked, this, &NewConversationDialog::NewConvoDontSave_Action);
    connect(NewConvoCancel, &QPushButton::clicked, this, &NewConversationDialog::NewConvoCancel_Action);
}

void NewConversationDialog::ApplyCurrentState()
{
    Globals::ApplyAppearance(*this, appearance::WindowId::NewConversationDialog);
}

// The chat file is offered first; the chat is emptied once it is saved or the user chose not to. A file
// that could not be written keeps the chat, and the question comes back.
void NewConversationDialog::Save()
{
    // Hidden first: the save dialog comes up over the chat, not over this question.
    hide();
    // SaveChat is false only when the write failed. A cancelled save dialog returns true and so
    // goes on to clear the chat.
    if (!Globals::SaveChat(Globals::ConversationHistory)) {
        ShowModal();
        return;
    }
    DontSave();
}

void NewConversationDialog::DontSave()
{
    Globals::ClearChat();
    // ClearChat leaves the current file current, so it is cleared here to make the next chat start
    // a file of its own.
    Globals::CurrentConversation.clear();
    hide();
}

void NewConversationDialog::NewConvoSave_Action() { Save(); }
void NewConversationDialog::NewConvoDontSave_Action() { DontSave(); }
void NewConversationDialog::NewConvoCancel_Action() { hide(); }

bool NewConversationDialog::Event_KeyDown(QKeyEvent* event)
{
    if (isCommand(event, Qt::Key_D))
        DontSave();
    else if (isCommand(event, Qt::Key_S))
        Save();
    else
        Keyboard::PushDialogButton(event, NewConvoDontSave, NewConvoCancel);
    return false;
}

bool NewConversationDialog::event(QEvent* event)
{
    // Command-S and Command-D belong to this question, ahead of the menu's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isCommand(key, Qt::Key_S) || isCommand(key, Qt::Key_D)) {
            // Accepting the override keeps these keys from triggering the menu's shortcuts; they
            // then arrive as key presses for Event_KeyDown.
            event->accept();
            return true;
        }
    }
    return Window<NewConversationDialog>::event(event);
}
