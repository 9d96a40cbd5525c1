#pragma once

#include <QString>
#include <QStringList>

// Collects the calls the program's stand-ins report while it lives (one listener at a time).
namespace CallLog {

class Listener {
public:
    Listener();
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    QStringList calls;
};

} // namespace CallLog
