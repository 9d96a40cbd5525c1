#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// A timer that is off, fires once, or repeats. Turning on a timer that already repeats keeps its countdown;
// a once-timer is off again before its action runs.
class ModeTimer : public QObject {
    Q_OBJECT
public:
    enum Mode { Off = 0, Once = 1, Repeating = 2 };

    ModeTimer(QObject* parent, int periodMs, Mode mode, std::function<void()> action = {});

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    // Restarts the countdown when the timer is on.
    void setPeriod(int ms);
    int period() const { return m_timer.interval(); }
    // Milliseconds until the next firing, or -1 when off.
    int remainingTime() const { return m_timer.remainingTime(); }
    void setAction(std::function<void()> action) { m_action = std::move(action); }

private:
    void fire();

    QTimer m_timer;
    Mode m_mode{Off};
    std::function<void()> m_action;
};
