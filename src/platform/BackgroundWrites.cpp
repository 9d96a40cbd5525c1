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
#include <mutex>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace BackgroundWrites {
namespace {

// Set and read on the event loop only.
FailureReporter& failureReporter()
{
    static FailureReporter reporter;
    return reporter;
}

struct Task {
    QStringList paths;
    Job job;
    QString wholeFile; // set for a whole-file write, which a newer one of the same file may replace
    bool hasContext{false};
    QPointer<QObject> context;
    std::function<void(const QString&)> done;
};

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
        m_wake.notify_all();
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
            const QString reason = task.job();
            const Stamp after = task.wholeFile.isEmpty() ? Stamp{} : stamp(task.wholeFile);
            lock.lock();
            if (!task.wholeFile.isEmpty())
                m_written.insert(task.wholeFile, after);
            if (!task.done && !task.paths.isEmpty())
                noteOutcome(task.paths.first(), reason);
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

void writeFile(const QString& path, QByteArray bytes, QFileDevice::Permissions permissions, bool invisible,
               Files::Links links)
{
    Task task;
    task.paths = {path};
    task.wholeFile = path;
    task.job = [path, bytes = std::move(bytes), permissions, invisible, links] {
        QString reason = Files::writeAtomically(path, bytes, permissions, links);
        if (reason.isEmpty() && invisible)
            Files::setInvisible(path, true);
        return reason;
    };
    writer().add(std::move(task));
}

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

} // namespace BackgroundWrites
