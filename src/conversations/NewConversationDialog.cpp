#include "conversations/NewConversationDialog.h"

#include "app/Globals.h"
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

    auto button = [this](const QString& name, const QString& caption, QRect frame) {
        auto* b = new QPushButton(caption, content());
        b->setObjectName(name);
        form().add(b, frame);
        return b;
    };
    DontSaveButton = button(u"DontSaveButton"_s, u"Don't Save"_s, {14, 72, 86, 22});
    CancelButton = button(u"CancelButton"_s, u"Cancel"_s, {118, 72, 80, 22});
    SaveButton = button(u"SaveButton"_s, u"Save"_s, {206, 72, 80, 22});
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
