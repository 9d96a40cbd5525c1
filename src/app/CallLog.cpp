/*
 * record appends calls to the newest Listener, kept in a static pointer that a dying Listener
 * clears only while still current.
 */
#include "app/CallLog.h"

namespace CallLog {
namespace {
Listener*& current()
{
    static Listener* listener = nullptr;
    return listener;
}
} // namespace

void record(const QString& call)
{
    if (current())
        current()->calls.append(call);
}

Listener::Listener() { current() = this; }

Listener::~Listener()
{
    if (current() == this)
        current() = nullptr;
}

} // namespace CallLog
