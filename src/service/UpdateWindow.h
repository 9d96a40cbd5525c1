#pragma once

#include "platform/widgets/Window.h"

class QPlainTextEdit;
class QPushButton;

// Offers a newer version with its change log; hidden when created, shown by the notice parse.
class UpdateWindow : public Window<UpdateWindow> {
    Q_OBJECT
public:
    UpdateWindow();

    void ApplyCurrentState() override;

    QPlainTextEdit* ChangeLogText{};
    QPushButton* PushButton1{}; // "Download Update"
    QPushButton* PushButton2{}; // "Later"

    bool Event_KeyDown(QKeyEvent* event) override;

    void PushButton1_Action();
    void PushButton2_Action();
};
