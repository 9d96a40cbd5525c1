/*
 * Keeps one listener in a function-local static; each reported call name goes to it when one is
 * set.
 */
#include "state/StandInHook.h"

namespace StandInHook {
namespace {
Listener& listener()
{
    static Listener current;
    return current;
}
} // namespace

void setListener(Listener l) { listener() = std::move(l); }

void called(const QString& call)
{
    if (listener())
        listener()(call);
}

} // namespace StandInHook
