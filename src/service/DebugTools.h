#pragma once

#include "platform/Window.h"

class QCheckBox;
class QLabel;

// The debug-tools window: hidden when created, shown by the Debug Tools command.
class DebugTools : public Window<DebugTools> {
    Q_OBJECT
public:
    DebugTools();

    QLabel* DebugMessages{};
    QLabel* DebugTotalTokens{};
    QLabel* DebugMaxTokens{};
    QCheckBox* DebugTrimConvo{};

    // The endpoint test: its running stage and each stage's result.
    QString CurrentTest;
    QString ResponseDate;
    QString ResponseUpdates;
    QString ResponseHTTP;
    QString ResponseHTTPS;
    QString ResponseDalle;

    void Event_Open() override;
    void Event_Close() override;
    bool Event_KeyDown(QKeyEvent* event) override;
};
