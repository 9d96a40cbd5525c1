#include "conversations/NewConversationDialog.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "conversations/ConversationsGlobals.h"
#include "platform/Fields.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {
void clearChat()
{
    Globals::ConversationHistory.clear();
    Globals::ConversationArray.clear();
    Globals::CurrentConversation.clear();
    Ui::SetText(MainWin::instance().ConversationField, {});
}
} // namespace

NewConversationDialog::NewConversationDialog() : Window<NewConversationDialog>({300, 105})
{
    setObjectName(u"NewConversationDialog"_s);
    setWindowTitle(u"Start a New Conversation?"_s);

    auto* text =
        new QLabel(u"Do you want to save the current conversation before starting a new one?"_s, content());
    text->setWordWrap(true);
    form().add(text, {14, 10, 272, 50});

    DontSaveButton = place(new QPushButton(u"Don't Save"_s, content()), u"DontSaveButton"_s, {14, 72, 86, 22});
    CancelButton = place(new QPushButton(u"Cancel"_s, content()), u"CancelButton"_s, {118, 72, 80, 22});
    SaveButton = place(new QPushButton(u"Save"_s, content()), u"SaveButton"_s, {206, 72, 80, 22});
    SaveButton->setDefault(true);

    connect(SaveButton, &QPushButton::clicked, this, [this] {
        hide();
        Globals::SaveChat(Globals::ConversationHistory);
        clearChat();
    });
    connect(DontSaveButton, &QPushButton::clicked, this, [this] {
        hide();
        clearChat();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::hide);
}
