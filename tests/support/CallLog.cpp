/*
 * Appends each call StandInHook reports to calls, from construction until destruction clears the
 * listener.
 */
#include "CallLog.h"

#include "state/StandInHook.h"

namespace CallLog {

Listener::Listener()
{
    StandInHook::setListener([this](const QString& call) { calls.append(call); });
}

Listener::~Listener() { StandInHook::setListener({}); }

} // namespace CallLog
