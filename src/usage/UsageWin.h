#pragma once

#include "platform/Window.h"

class QLabel;

// This month's usage: the traffic light, the level and the figures per model.
// Skeleton: only the form's labels so far; the figures and the indicator come with usage accounting.
class UsageWin : public Window<UsageWin> {
    Q_OBJECT
public:
    UsageWin();

    QLabel* trafficlight{};
    QLabel* usagelevellabel{};
};
