#pragma once

#include <QString>
#include <QStringList>

// The stand-ins of procedures whose real owners are still to come record their calls here, so tests can
// see them. Nothing is kept unless a listener exists.
namespace CallLog {

void record(const QString& call);

// Collects every recorded call while it lives (one at a time).
class Listener {
public:
    Listener();
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    QStringList calls;
};

} // namespace CallLog
