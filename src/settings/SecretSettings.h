#pragma once

#include "platform/widgets/Window.h"

class QGroupBox;
class QLabel;
class QPushButton;

// "Secret Settings!": no menu offers it, a click on the main window's footer shows it. Its Save stores the
// settings once more; its open step is also one of the moments that bring the fixed fonts and the saved
// theme to the windows, so it must first run after the preferences have been read.
class SecretSettings : public Window<SecretSettings> {
    Q_OBJECT
public:
    SecretSettings();

    QGroupBox* GroupBox1{};
    QPushButton* SaveSecrets{};
    QPushButton* Cancel{};
    QLabel* StaticText1{};

    void SaveSecrets_Action();
    void Cancel_Action();

    void Event_Open() override;
    void ApplyCurrentState() override;
    bool Event_KeyDown(QKeyEvent* event) override;
};
