#pragma once

#include "platform/Window.h"

// Shows the notice file's server message; hidden when created.
class ServerMessageWindow : public Window<ServerMessageWindow> {
    Q_OBJECT
public:
    ServerMessageWindow();

    void AddMenuHandlers() override;
};
