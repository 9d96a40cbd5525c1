#pragma once

#include "platform/Window.h"

class QPlainTextEdit;

// The single-conversation viewer.
// Skeleton: the text field only; opening a conversation and its commands come with the browser.
class ConversationWindow : public Window<ConversationWindow> {
    Q_OBJECT
public:
    ConversationWindow();

    QPlainTextEdit* ConversationField{};

    void Event_Open() override;
};
