#pragma once

#include "platform/Keychain.h"

#include <QHash>
#include <QObject>
#include <QStringList>

// An in-memory keyring that answers on the next turn of the event loop, like the real one. Every test
// starts with an empty, working one; keyring tests switch to the Secret Service themselves.
class FakeKeychain : public Keychain::Backend {
public:
    enum class Mode {
        Working,     // reads, writes and removes succeed
        Unavailable, // no keyring at all: every call fails
        Locked,      // a keyring that can't be unlocked: reads say "no entry", writes and removes fail
    };

    QHash<QString, QString> entries;
    Mode mode = Mode::Working;
    // "read apiKey", "write apiKey", "remove apiKey": the calls in order (never the secret).
    QStringList calls;

    void start(Op op, const QString& name, const QString& secret,
               std::function<void(const Keychain::Result&)> finished) override;

private:
    QObject m_alive; // pending answers die with the fake
};
