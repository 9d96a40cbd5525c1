#pragma once

#include "platform/Window.h"

class QPushButton;

// "Start a New Conversation?": asks whether to save the chat before a new one starts.
// Skeleton: the form only; its buttons' actions come with the chat commands.
class NewConversationDialog : public Window<NewConversationDialog> {
    Q_OBJECT
public:
    NewConversationDialog();

    QPushButton* SaveButton{};
    QPushButton* DontSaveButton{};
    QPushButton* CancelButton{};
};
