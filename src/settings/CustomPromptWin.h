#pragma once

#include "platform/widgets/Window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Custom Prompt": the system prompt of the personality "Custom". Shown when created, by the settings
// window's "Custom..." button; what it sets lives in memory until the settings window is saved.
class CustomPromptWin : public Window<CustomPromptWin> {
    Q_OBJECT
public:
    CustomPromptWin();

    QLabel* StaticText1{};
    QPlainTextEdit* PromptField{};
    QPushButton* PushButton1{};
    QPushButton* PushButton2{};

    void PushButton1_Action();
    void PushButton2_Action();

    void Event_Open() override;
    bool Event_KeyDown(QKeyEvent* event) override;
};
