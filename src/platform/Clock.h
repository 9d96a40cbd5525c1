#pragma once

#include <QDateTime>

#include <optional>

// The local clock. Everything that names, dates or counts by the time of day asks here, so a test can fix it.
namespace Clock {

QDateTime now();

} // namespace Clock

// Fixes Clock::now() while it lives and puts back whatever was there before, so guards may nest.
//     ScopedClock clock{QDateTime(QDate(2026, 12, 15), QTime(15, 30))};
class ScopedClock {
public:
    explicit ScopedClock(const QDateTime& at);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

    void set(const QDateTime& at);
    void advanceSeconds(qint64 seconds);

private:
    std::optional<QDateTime> m_previous;
};
