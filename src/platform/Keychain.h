#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

// The user's keyring (the Secret Service), with every entry under the service "Orvane". Each call starts a
// job and returns at once; its callback runs later on the event loop, and not at all when `context` is gone
// by then. Calls finish in the order they were made, so a read after a write sees the write. There is no
// plain-text fallback: when the keyring can't be had, the answer says so and nothing is stored.
namespace Keychain {

enum class Status { Ok, NotFound, Unavailable };

struct Result {
    Status status = Status::Unavailable;
    QString secret; // what a read found
    QString reason; // the keyring's own words when it was unavailable
};

using Callback = std::function<void(const Result&)>;

// A null context means the callback always runs.
void read(const QString& name, QObject* context, Callback done);
void write(const QString& name, const QString& secret, QObject* context, Callback done);
// Removing an entry that does not exist succeeds.
void remove(const QString& name, QObject* context, Callback done);

// What talks to a store: the Secret Service, or a test's stand-in.
class Backend {
public:
    enum class Op { Read, Write, Remove };
    virtual ~Backend() = default;
    // Starts one operation; `finished` must be called once, later, on the event loop.
    virtual void start(Op op, const QString& name, const QString& secret,
                       std::function<void(const Result&)> finished) = 0;
};

// Test seam: replaces the backend (nullptr: the Secret Service again). Calls still pending are dropped.
void setBackendForTests(std::unique_ptr<Backend> backend);

} // namespace Keychain
