#pragma once

#include <QString>

#include <functional>

// Procedures whose real owners are still to come report each call here; tests listen through it. Nothing
// is kept: with no listener a call costs one check.
namespace StandInHook {

using Listener = std::function<void(const QString& call)>;

void setListener(Listener listener);
void called(const QString& call);

} // namespace StandInHook
