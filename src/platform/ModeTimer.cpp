#include "platform/ModeTimer.h"

ModeTimer::ModeTimer(QObject* parent, int periodMs, Mode mode, std::function<void()> action)
    : QObject(parent), m_action(std::move(action))
{
    m_timer.setInterval(periodMs);
    // Precise: the start-up chain counts on its timers keeping their phase (a date request lands between two
    // watchdog ticks, not together with one).
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ModeTimer::fire);
    setMode(mode);
}

void ModeTimer::setMode(Mode mode)
{
    if (mode == Repeating && m_mode == Repeating && m_timer.isActive())
        return;
    m_mode = mode;
    m_timer.stop();
    if (mode == Off)
        return;
    m_timer.setSingleShot(mode == Once);
    m_timer.start();
}

void ModeTimer::setPeriod(int ms) { m_timer.setInterval(ms); }

void ModeTimer::fire()
{
    if (m_mode == Once) {
        m_mode = Off;
        m_timer.stop();
    }
    if (m_action)
        m_action();
}
