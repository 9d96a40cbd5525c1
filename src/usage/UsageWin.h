#pragma once

#include "platform/Window.h"

class QLabel;

// This month's usage: the traffic light, the level and the figures per model.
class UsageWin : public Window<UsageWin> {
    Q_OBJECT
public:
    UsageWin();

    QLabel* trafficlight{};
    QLabel* usagelevellabel{};
};
