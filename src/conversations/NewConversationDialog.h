#pragma once

#include "platform/widgets/Window.h"

class QLabel;
class QPushButton;

// "Start a New Conversation?": asks whether to save the chat before a new one starts. One instance, kept.
class NewConversationDialog : public Window<NewConversationDialog> {
    Q_OBJECT
public:
    NewConversationDialog();

    void ApplyCurrentState() override;

    QLabel* StaticText1{};
    QPushButton* NewConvoSave{};
    QPushButton* NewConvoCancel{};
    QPushButton* NewConvoDontSave{};

    void Save();
    void DontSave();
    void NewConvoSave_Action();
    void NewConvoDontSave_Action();
    void NewConvoCancel_Action();

    bool Event_KeyDown(QKeyEvent* event) override;

protected:
    bool event(QEvent* event) override;
};
