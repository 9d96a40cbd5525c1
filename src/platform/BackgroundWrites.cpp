#include "platform/BackgroundWrites.h"

#include "platform/Files.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace BackgroundWrites {
namespace {

// Set and read on the event loop only.
FailureReporter& failureReporter()
{
    static FailureReporter reporter;
    return reporter;
}

// The files whose kept bytes are made again from the file on disk are records of a few kilobytes.
constexpr qint64 MAX_REBASE_BYTES = 16 * 1024 * 1024;

// Writes the bytes given and sets the marks: "" or the reason it failed.
using WriteBytes = std::function<QString(const QByteArray& bytes)>;

// One write's change to its file, to be made again over a file changed meanwhile (none: a whole state).
struct Change {
    quint64 version{0};
    Rebase rebase;
};

// What a whole-file write puts on disk.
struct Content {
    QByteArray bytes;
    // The version of the file the bytes were made from, once they may land only over that one: bytes kept
    // after a failed write, and what was made from them.
    std::optional<Stamp> base;
    // The writes whose changes the bytes hold and the disk doesn't, oldest first.
    QList<Change> changes;
};

struct Task {
    QStringList paths;
    Job job;            // any work but a whole-file write
    QString wholeFile;  // set for a whole-file write, which a newer one of the same file may replace
    quint64 version{0}; // of a whole-file write: which bytes handed over for the file it writes
    Content content;
    WriteBytes write;
    Files::Links links{Files::Links::Refuse};
    bool hasContext{false};
    QPointer<QObject> context;
    std::function<void(const QString&)> done;
};

// The newest bytes handed over for a file that are not on disk yet, and the write that puts them there.
struct Unwritten {
    quint64 version{0};
    Content content;
    WriteBytes write;
    Files::Links links{Files::Links::Refuse};
    bool keep{true};
    bool failed{false}; // its last try failed: tried again at the next chance
    // Of a write not kept when it fails: the kept bytes it took the place of, kept again then.
    std::shared_ptr<Unwritten> replaced;
};

// How a whole-file write came out.
struct Landing {
    QString reason;      // "" or why it failed
    bool asHanded{true}; // the file holds the bytes handed over (or would, had the write not failed)
};

// Writes the content over the version of the file it was made from. Over another version, the bytes are made
// again from the file as it is now, change by change; a whole state among the changes can't be, and the file
// is left as it is then.
Landing land(const QString& path, const Content& content, const WriteBytes& write, Files::Links links)
{
    if (!content.base || stamp(path) == *content.base)
        return {write(content.bytes), true};
    const bool remakeable = std::all_of(content.changes.begin(), content.changes.end(),
                                        [](const Change& change) { return bool(change.rebase); });
    if (!remakeable || content.changes.isEmpty())
        return {QString(), false};
    const Files::WholeFile file = Files::readWholeFile(path, MAX_REBASE_BYTES, links);
    // What is there can't be added to, nor may it be replaced: the bytes stay kept, as after a failed write.
    if (file.exists && !file.bytes)
        return {file.error.isEmpty() ? u"it can't be read"_s : file.error, false};
    std::optional<QByteArray> bytes = file.bytes;
    for (const Change& change : content.changes)
        bytes = change.rebase(bytes);
    if (bytes == file.bytes)
        return {QString(), false};
    return {write(*bytes), false};
}

class Writer {
public:
    ~Writer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void add(Task task)
    {
        {
            std::lock_guard lock(m_mutex);
            enqueue(std::move(task));
        }
        m_wake.notify_all();
    }

    // A whole-file write: its bytes are the file's newest from now on, whatever failed before.
    void addWrite(Task task, QByteArray bytes, Rebase rebase, bool keep)
    {
        {
            std::lock_guard lock(m_mutex);
            Unwritten newest;
            newest.version = task.version = ++m_versions;
            newest.content.bytes = std::move(bytes);
            newest.content.changes = {Change{newest.version, rebase}};
            newest.write = task.write;
            newest.links = task.links;
            newest.keep = keep;
            if (const auto older = m_unwritten.constFind(task.wholeFile); older != m_unwritten.constEnd()) {
                // A change to the bytes meant before, which never reached the disk: it lands where they would.
                if (rebase) {
                    newest.content.base = older->content.base;
                    newest.content.changes = older->content.changes + newest.content.changes;
                }
                if (!keep)
                    newest.replaced = older->keep ? std::make_shared<Unwritten>(*older) : older->replaced;
            }
            task.content = newest.content;
            m_unwritten.insert(task.wholeFile, std::move(newest));
            enqueue(std::move(task));
        }
        m_wake.notify_all();
    }

    std::optional<QByteArray> intended(const QString& path)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_unwritten.constFind(path);
        if (it == m_unwritten.constEnd())
            return std::nullopt;
        return it->content.bytes;
    }

    void retryFailed()
    {
        {
            std::lock_guard lock(m_mutex);
            queueRetries();
        }
        m_wake.notify_all();
    }

    void reportFailure(const QString& path, const QString& reason)
    {
        std::lock_guard lock(m_mutex);
        noteOutcome(path, reason);
    }

    void reset()
    {
        std::lock_guard lock(m_mutex);
        m_unwritten.clear();
        m_failing.clear();
        m_written.clear();
    }

    void settle(const QString& path)
    {
        std::unique_lock lock(m_mutex);
        m_settling.append(path);
        m_wake.notify_all();
        m_wake.wait(lock, [&] { return !touches(path); });
        m_settling.removeOne(path);
    }

    bool pending(const QString& path)
    {
        std::lock_guard lock(m_mutex);
        return touches(path);
    }

    Stamp written(const QString& path)
    {
        std::lock_guard lock(m_mutex);
        return m_written.value(path);
    }

    void hold(bool on)
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = on;
        }
        m_wake.notify_all();
    }

private:
    void enqueue(Task task)
    {
        if (!task.wholeFile.isEmpty()) {
            // The last waiting work on this file, when it is a whole-file write, is outdated now.
            const auto last = std::find_if(m_queue.rbegin(), m_queue.rend(), [&task](const Task& queued) {
                return queued.paths.contains(task.wholeFile);
            });
            if (last != m_queue.rend() && last->wholeFile == task.wholeFile)
                m_queue.erase(std::next(last).base());
        }
        m_queue.push_back(std::move(task));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { work(); });
    }

    // Every file whose newest bytes failed is written again, after what is queued. Their failures were told.
    void queueRetries()
    {
        for (auto it = m_unwritten.begin(); it != m_unwritten.end(); ++it) {
            if (!it->failed)
                continue;
            it->failed = false;
            Task retry;
            retry.paths = {it.key()};
            retry.wholeFile = it.key();
            retry.version = it->version;
            retry.content = it->content;
            retry.write = it->write;
            retry.links = it->links;
            enqueue(std::move(retry));
        }
    }

    bool touches(const QString& path) const
    {
        if (path.isEmpty())
            return !m_queue.empty() || m_running;
        if (m_running && m_running->contains(path))
            return true;
        return std::any_of(m_queue.begin(), m_queue.end(), [&path](const Task& t) { return t.paths.contains(path); });
    }

    // Whether someone waits for work still queued (held work is done only as far as a settle() needs it).
    bool awaited() const
    {
        return std::any_of(m_settling.begin(), m_settling.end(), [this](const QString& path) { return touches(path); });
    }

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || (!m_queue.empty() && (!m_held || awaited())); });
            if (m_queue.empty())
                return; // stopping, and nothing left
            Task task = std::move(m_queue.front());
            m_queue.pop_front();
            m_running = task.paths;
            lock.unlock();
            Landing landing;
            Stamp after;
            if (task.wholeFile.isEmpty()) {
                landing.reason = task.job();
            } else {
                landing = land(task.wholeFile, task.content, task.write, task.links);
                after = stamp(task.wholeFile);
            }
            const QString reason = landing.reason;
            lock.lock();
            if (!task.wholeFile.isEmpty())
                noteLanding(task, landing, after);
            if (!task.paths.isEmpty()) {
                if (!task.done)
                    noteOutcome(task.paths.first(), reason);
                else if (reason.isEmpty())
                    m_failing.remove(task.paths.first());
                else
                    m_failing.insert(task.paths.first()); // told by `done`
            }
            // There is room again, or the fault has passed: what failed before is tried once more.
            if (reason.isEmpty())
                queueRetries();
            m_running.reset();
            m_wake.notify_all();
            if (task.done && QCoreApplication::instance()) {
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [hasContext = task.hasContext, context = task.context, done = std::move(task.done), reason] {
                        if (!hasContext || context)
                            done(reason);
                    },
                    Qt::QueuedConnection);
            }
        }
    }

    // What a whole-file write leaves to do: nothing once the newest bytes are on disk; kept bytes to write again
    // when they failed; for a newer write made from these bytes, only its own changes.
    void noteLanding(const Task& task, const Landing& landing, const Stamp& after)
    {
        m_written.insert(task.wholeFile, landing.asHanded ? after : Stamp{});
        const auto newest = m_unwritten.find(task.wholeFile);
        if (newest == m_unwritten.end())
            return;
        if (newest->version != task.version) {
            if (landing.reason.isEmpty()) {
                for (Unwritten* later = &*newest; later; later = later->replaced.get())
                    landedBefore(*later, task.version, landing.asHanded, after);
            }
            return;
        }
        if (landing.reason.isEmpty()) {
            m_unwritten.erase(newest);
        } else if (newest->keep) {
            kept(*newest, after);
        } else if (std::shared_ptr<Unwritten> replaced = newest->replaced) {
            *newest = std::move(*replaced);
            kept(*newest, after);
        } else {
            m_unwritten.erase(newest);
        }
    }

    // Bytes that failed to reach the disk wait for the next chance, over the file they were made from: the one
    // the failed write left (a failed write doesn't touch it), unless they were made from an older one.
    static void kept(Unwritten& bytes, const Stamp& after)
    {
        bytes.failed = true;
        if (!bytes.content.base)
            bytes.content.base = after;
    }

    // An older write of the file landed, and `later` was made from its bytes: the changes it carried from them
    // are on disk now. Landed as handed over, the file is the version its bytes were made from; made again
    // from a changed file, it is not, and they are made again in turn.
    static void landedBefore(Unwritten& later, quint64 version, bool asHanded, const Stamp& after)
    {
        later.content.changes.removeIf([version](const Change& change) { return change.version <= version; });
        if (later.content.base && asHanded)
            later.content.base = after;
        if (later.replaced && later.replaced->version <= version)
            later.replaced.reset();
    }

    // A failure is told when it is the first for its file since that file was last written well.
    void noteOutcome(const QString& path, const QString& reason)
    {
        if (reason.isEmpty()) {
            m_failing.remove(path);
            return;
        }
        if (m_failing.contains(path) || !QCoreApplication::instance())
            return;
        m_failing.insert(path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [path, reason] {
                if (const FailureReporter& report = failureReporter())
                    report(path, reason);
            },
            Qt::QueuedConnection);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_queue;
    std::optional<QStringList> m_running;
    QHash<QString, Stamp> m_written;
    QHash<QString, Unwritten> m_unwritten;
    quint64 m_versions{0};
    QSet<QString> m_failing; // whole files whose last write failed, and was told
    QStringList m_settling;  // the paths settle() waits for ("" for everything)
    bool m_held{false};
    bool m_stopping{false};
    std::thread m_thread; // last: it starts once everything above exists
};

Writer& writer()
{
    // Destroyed at exit, after finishing whatever is still queued.
    static Writer w;
    return w;
}

} // namespace

void writeFile(const QString& path, QByteArray bytes, WriteOptions options)
{
    Task task;
    task.paths = {path};
    task.wholeFile = path;
    task.hasContext = options.context != nullptr;
    task.context = options.context;
    task.done = std::move(options.done);
    task.links = options.links;
    task.write = [path, permissions = options.permissions, invisible = options.invisible, links = options.links,
                  type = std::move(options.type), creator = std::move(options.creator)](const QByteArray& content) {
        QString reason = Files::writeAtomically(path, content, permissions, links);
        if (!reason.isEmpty())
            return reason;
        if (invisible)
            Files::setInvisible(path, true);
        if (!type.isEmpty() || !creator.isEmpty())
            Files::setTypeAndCreator(path, type, creator);
        return reason;
    };
    writer().addWrite(std::move(task), std::move(bytes), std::move(options.rebase), options.keepIfFailed);
}

void writeFile(const QString& path, QByteArray bytes, QFileDevice::Permissions permissions, bool invisible)
{
    WriteOptions options;
    options.permissions = permissions;
    options.invisible = invisible;
    writeFile(path, std::move(bytes), std::move(options));
}

std::optional<QByteArray> intended(const QString& path) { return writer().intended(path); }

void retryFailed() { writer().retryFailed(); }

void reportFailure(const QString& path, const QString& reason) { writer().reportFailure(path, reason); }

void run(const QStringList& paths, Job job, QObject* context, std::function<void(const QString& reason)> done)
{
    Task task;
    task.paths = paths;
    task.job = std::move(job);
    task.hasContext = context != nullptr;
    task.context = context;
    task.done = std::move(done);
    writer().add(std::move(task));
}

void setFailureReporter(FailureReporter reporter) { failureReporter() = std::move(reporter); }

void settle(const QString& path) { writer().settle(path); }

bool pending(const QString& path) { return writer().pending(path); }

Stamp stamp(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true,
            quint64(info.st_dev),
            quint64(info.st_ino),
            qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

Stamp writtenStamp(const QString& path) { return writer().written(path); }

void holdForTests(bool hold) { writer().hold(hold); }

void resetForTests()
{
    writer().settle({});
    writer().reset();
}

} // namespace BackgroundWrites
