/*
 * Turns SIGTERM, SIGHUP and SIGINT into a callback on the event loop. The handler writes one byte
 * into a non-blocking socket pair, and a notifier on the read end wakes the loop. drain then
 * empties the socket and calls the callback once. The socket ends are global, so only one instance
 * may exist at a time, which is asserted. The destructor restores the previous handlers before it
 * closes the ends.
 */
#include "platform/QuitSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> SIGNALS{SIGTERM, SIGHUP, SIGINT};

// What the handler may touch: a plain int, set before the handlers go in and cleared after they go out.
volatile std::sig_atomic_t g_writeEnd = -1;
int g_readEnd = -1;
std::array<struct sigaction, SIGNALS.size()> g_previous{};

extern "C" void onQuitSignal(int)
{
    // Only async-signal-safe calls here. The socket never blocks: when it is full, a wake-up is already due.
    const int savedErrno = errno;
    const char byte = 1;
    if (g_writeEnd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    }
    // The interrupted code may still be reading errno, which the write could have changed.
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    Q_ASSERT(g_readEnd < 0);
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
        qWarning("The quit signals can't be handled: no socket (%s).", std::strerror(errno));
        return;
    }
    g_readEnd = ends[0];
    g_writeEnd = ends[1];
    m_notifier = new QSocketNotifier(qintptr(g_readEnd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < SIGNALS.size(); ++i)
        ::sigaction(SIGNALS[i], &action, &g_previous[i]);
}

QuitSignals::~QuitSignals()
{
    if (g_readEnd < 0)
        return;
    for (size_t i = 0; i < SIGNALS.size(); ++i)
        ::sigaction(SIGNALS[i], &g_previous[i], nullptr);
    delete m_notifier;
    // The global is cleared before the close, so a handler that is still running sees -1 rather
    // than a closed descriptor.
    const int writeEnd = g_writeEnd;
    g_writeEnd = -1;
    ::close(writeEnd);
    ::close(g_readEnd);
    g_readEnd = -1;
}

void QuitSignals::drain()
{
    char bytes[64];
    bool received = false;
    // Reads until the socket is empty, so a burst of signals gives only one callback.
    for (;;) {
        const ssize_t n = ::read(g_readEnd, bytes, sizeof bytes);
        if (n > 0) {
            received = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (received && m_onSignal)
        m_onSignal();
}
