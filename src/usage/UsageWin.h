#pragma once

#include "platform/widgets/Window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// This month's usage: the traffic light, the level and the figures per model, with usage tips and the
// funding page.
class UsageWin : public Window<UsageWin> {
    Q_OBJECT
public:
    UsageWin();

    QLabel* usageLabel{};
    QLabel* usagelevellabel{};
    QLabel* trafficlight{};
    QPlainTextEdit* usageDetails{};
    QLabel* StaticText2{};
    QLabel* StaticText3{};
    QPushButton* PushButton1{}; // "Usage tips"
    QPushButton* PushButton2{}; // "API Contributions"

    bool Event_KeyDown(QKeyEvent* event) override;

    void PushButton1_Action();
    void PushButton2_Action();
};
