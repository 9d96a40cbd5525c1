/*
 * Clock::now() returns a shared fixed time when one is set, else the system time; ScopedClock
 * saves and restores that shared value.
 */
#include "platform/Clock.h"

#include <optional>

namespace {
std::optional<QDateTime>& fixedNow()
{
    static std::optional<QDateTime> at;
    return at;
}
} // namespace

namespace Clock {

QDateTime now() { return fixedNow() ? *fixedNow() : QDateTime::currentDateTime(); }

} // namespace Clock

ScopedClock::ScopedClock(const QDateTime& at) : m_previous(fixedNow()) { fixedNow() = at; }

ScopedClock::~ScopedClock() { fixedNow() = m_previous; }

void ScopedClock::set(const QDateTime& at) { fixedNow() = at; }

// Without a fixed time, advancing starts from the real time and fixes it there.
void ScopedClock::advanceSeconds(qint64 seconds) { fixedNow() = fixedNow().value_or(Clock::now()).addSecs(seconds); }
