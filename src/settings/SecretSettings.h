#pragma once

#include "platform/Window.h"

class QPushButton;

// The hidden settings window: created hidden at start-up, shown by a click on the main window's footer.
class SecretSettings : public Window<SecretSettings> {
    Q_OBJECT
public:
    SecretSettings();

    QPushButton* SaveButton{};
    QPushButton* CancelButton{};

    void Event_Open() override;
    bool Event_KeyDown(QKeyEvent* event) override;
    void AddMenuHandlers() override;
};
