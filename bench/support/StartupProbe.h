#pragma once

// What a start-up run reports, the same way in the program's run and in the minimal client's own binary:
// the wall time from just before its process was started to the first idle of its event loop with its window
// shown; the processor time it spent until its start-up had settled (the first idle once `settled()` holds);
// and its resident memory then and 3 s after start.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace bench {

constexpr int StartupHoldMs = 3000;

inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// User and system time of this process so far.
inline double processorMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The "--t0=<monotonic ns>" the driver passes: when it started the process.
inline qint64 startedArgument(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--t0="))
            return QByteArray(argv[i]).mid(5).toLongLong();
    return 0;
}

struct StartupProbe {
    double shownMs{-1};   // first idle with the window shown
    double settledMs{-1}; // first idle once start-up has settled
    double busyMs{-1};    // processor time until then
    long settledKiB{0};

    // Watches the loop of the running application until the report; `settled` says when the program's
    // start-up work is over (the window shown is always part of it). Prints the report and quits at 3 s.
    void watch(QWidget* window, qint64 startedNs, std::function<bool()> settled)
    {
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, window,
                         [this, window, startedNs, settled] {
                             if (!window->windowHandle() || !window->windowHandle()->isExposed())
                                 return;
                             const double now = double(monotonicNs() - startedNs) / 1e6;
                             if (shownMs < 0)
                                 shownMs = now;
                             if (settledMs < 0 && settled()) {
                                 settledMs = now;
                                 busyMs = processorMs();
                                 settledKiB = residentKiB();
                             }
                         });
        const int left = std::max(0, StartupHoldMs - int((monotonicNs() - startedNs) / 1'000'000));
        QTimer::singleShot(left, [] { QCoreApplication::quit(); });
    }

    // One line the driver reads; the run failed when it never settled.
    int report() const
    {
        std::printf("shown_ms=%.3f settled_ms=%.3f busy_ms=%.3f rss_settled_kib=%ld rss_kib=%ld\n", shownMs, settledMs,
                    busyMs, settledKiB, residentKiB());
        std::fflush(stdout);
        return settledMs < 0 ? 1 : 0;
    }
};

} // namespace bench
