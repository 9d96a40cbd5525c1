#pragma once

#include "platform/widgets/Window.h"

class QLabel;
class QPlainTextEdit;

// Shows the notice file's server message; hidden when created.
class ServerMessageWindow : public Window<ServerMessageWindow> {
    Q_OBJECT
public:
    ServerMessageWindow();

    void ApplyCurrentState() override;

    QLabel* StaticText1{};
    QPlainTextEdit* ServerMessageText{};
};
