#pragma once

#include "platform/Window.h"

class QComboBox;
class QLineEdit;

// The settings window: hidden when created, shown modally by the Settings command and button.
class PreferencesWindow : public Window<PreferencesWindow> {
    Q_OBJECT
public:
    PreferencesWindow();

    QComboBox* PersonalityMenu{};
    QComboBox* aiModelInput{};
    QLineEdit* TokensValue{};
    QLineEdit* ContextTokensValue{};

    void Event_Close() override;
    bool Event_KeyDown(QKeyEvent* event) override;
    void AddMenuHandlers() override;
};
