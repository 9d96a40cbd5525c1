#pragma once

#include "platform/Window.h"

// The custom-prompt window: shown when created, by the settings window's custom-prompt button.
class CustomPromptWin : public Window<CustomPromptWin> {
    Q_OBJECT
public:
    CustomPromptWin();
};
