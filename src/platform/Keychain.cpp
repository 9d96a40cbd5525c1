/*
 * Runs keyring calls one at a time through a single process-wide queue. Each read, write or remove
 * becomes a Call at the back of the pending deque, and pump hands the front one to the backend
 * only while none is busy. The backend's completion clears busy, runs the caller's callback, then
 * pumps the next call; that is why calls finish in the order they were made. The backend is
 * created on first use as the Secret Service one unless a test installed its own. Replacing it
 * bumps a generation, so completions from the old backend are ignored.
 */
#include "platform/Keychain.h"

#include <QObject>
#include <QPointer>

#include <qt6keychain/keychain.h>

#include <deque>

using namespace Qt::Literals::StringLiterals;

namespace Keychain {
namespace {

const QString SERVICE = u"Orvane"_s;

class SecretServiceBackend : public Backend {
public:
    void start(Op op, const QString& name, const QString& secret, std::function<void(const Result&)> finished) override
    {
        QKeychain::Job* job = nullptr;
        switch (op) {
        case Op::Read:
            job = new QKeychain::ReadPasswordJob(SERVICE);
            break;
        case Op::Write: {
            auto* write = new QKeychain::WritePasswordJob(SERVICE);
            write->setTextData(secret);
            job = write;
            break;
        }
        case Op::Remove:
            job = new QKeychain::DeletePasswordJob(SERVICE);
            break;
        }
        job->setKey(name);
        job->setAutoDelete(true);
        // The fallback would keep the secret in a plain settings file.
        job->setInsecureFallback(false);
        // The job is also the connection's context, so the handler goes away with the auto-deleted
        // job; `op` is captured because only a read carries text data back.
        QObject::connect(job, &QKeychain::Job::finished, job, [op, finished](QKeychain::Job* done) {
            Result result;
            switch (done->error()) {
            case QKeychain::NoError:
                result.status = Status::Ok;
                if (op == Op::Read)
                    result.secret = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
                break;
            case QKeychain::EntryNotFound:
                // An entry already gone makes a remove succeed; for a read or a write the same
                // answer is reported as NotFound.
                result.status = op == Op::Remove ? Status::Ok : Status::NotFound;
                break;
            default:
                result.status = Status::Unavailable;
                result.reason = done->errorString();
                break;
            }
            finished(result);
        });
        job->start();
    }
};

struct Call {
    Backend::Op op;
    QString name;
    QString secret;
    QPointer<QObject> context;
    // A QPointer to a destroyed context also reads as null. This flag is what tells a call made
    // without a context, whose callback always runs, from one whose context has died.
    bool hasContext;
    Callback done;
};

struct Queue {
    std::unique_ptr<Backend> backend;
    std::deque<Call> pending;
    bool busy = false;
    // Counts backend replacements; a completion compares the value it captured against this one.
    quint64 generation = 0; // bumped when the backend is replaced, so late answers are dropped
};

Queue& queue()
{
    static Queue q;
    return q;
}

Backend& backend()
{
    auto& q = queue();
    if (!q.backend)
        q.backend = std::make_unique<SecretServiceBackend>();
    return *q.backend;
}

void pump()
{
    auto& q = queue();
    if (q.busy || q.pending.empty())
        return;
    Call call = std::move(q.pending.front());
    q.pending.pop_front();
    q.busy = true;
    const quint64 generation = q.generation;
    const Backend::Op op = call.op;
    const QString name = call.name;
    // The secret is moved out, so the Call kept alive inside the completion lambda holds no copy
    // of it.
    const QString secret = std::exchange(call.secret, {});
    backend().start(op, name, secret, [call = std::move(call), generation](const Result& result) {
        auto& q2 = queue();
        // A completion from a replaced backend belongs to a queue that was already reset. It must
        // neither clear busy for the new backend's call nor run a dropped callback.
        if (generation != q2.generation)
            return;
        q2.busy = false;
        if (call.done && (!call.hasContext || call.context))
            call.done(result);
        // This is the only place the next pending call starts after the first one, so the queue
        // runs only through completions.
        pump();
    });
}

void enqueue(Backend::Op op, const QString& name, const QString& secret, QObject* context, Callback done)
{
    queue().pending.push_back(Call{op, name, secret, context, context != nullptr, std::move(done)});
    pump();
}

} // namespace

void read(const QString& name, QObject* context, Callback done)
{
    enqueue(Backend::Op::Read, name, {}, context, std::move(done));
}

void write(const QString& name, const QString& secret, QObject* context, Callback done)
{
    enqueue(Backend::Op::Write, name, secret, context, std::move(done));
}

void remove(const QString& name, QObject* context, Callback done)
{
    enqueue(Backend::Op::Remove, name, {}, context, std::move(done));
}

void setBackendForTests(std::unique_ptr<Backend> replacement)
{
    auto& q = queue();
    ++q.generation;
    q.pending.clear();
    q.busy = false;
    q.backend = std::move(replacement);
}

} // namespace Keychain
