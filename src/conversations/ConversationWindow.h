#pragma once

#include "platform/Window.h"

class QPlainTextEdit;

// The single-conversation viewer.
class ConversationWindow : public Window<ConversationWindow> {
    Q_OBJECT
public:
    ConversationWindow();

    QPlainTextEdit* ConversationField{};

    void Event_Open() override;
};
