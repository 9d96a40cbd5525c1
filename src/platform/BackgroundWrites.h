#pragma once

#include "platform/Files.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

// File writes that must not hold up the window: each is handed whole to one writer thread, which does them in
// the order they were queued (a flush to disk can take milliseconds). The writer only ever touches the files
// it is given. Whatever is queued is on disk once settle() returns; the application settles at quit.
namespace BackgroundWrites {

// Bytes made again from a file that changed after they were made: the file's bytes now (nothing: there is none)
// in, the bytes to write out; bytes equal to the file's leave it untouched. It runs on the writer thread, so it
// works only on what it holds by value (no Globals, no window).
using Rebase = std::function<QByteArray(const std::optional<QByteArray>& now)>;

// A whole-file atomic write (Files::writeAtomically), then the marks asked for. A write of the same path still
// waiting replaces the earlier one: only the newest content matters. Until the newest bytes are on disk the
// writer keeps them: intended() hands them to readers, and a write that failed (a full disk) is made again at
// the next chance, after the next work that succeeds, at retryFailed() and at quit, so that once there is
// room the file says what the program last meant it to. A failure goes to `done` when there is one (on the
// event loop, while `context` lives), else to the failure reporter; a repeated write that fails again is
// told to nobody.
//
// Kept bytes land only over the version of the file they were made from (the one whose place their failed
// write would have taken, "no file" included). Over a file changed since, by another instance or by hand,
// nothing put there is lost: the write's `rebase` makes its bytes again from the file as it is now (a record
// is added to it, as the next record would be), and without one the kept bytes are dropped and the file stays
// as it is. A write with a rebase is a change to what the program meant the file to say before: while older
// bytes of the file are kept, it carries their changes too, and a rebase makes them all again, oldest first.
// A write without one is a whole state (the file made anew, the settings saved): it stands on its own.
struct WriteOptions {
    QFileDevice::Permissions permissions{QFileDevice::ReadOwner | QFileDevice::WriteOwner};
    bool invisible{false};
    QByteArray type; // type and creator codes, set when given
    QByteArray creator;
    // As for Files::writeAtomically: the program's own files refuse a link in their place.
    Files::Links links{Files::Links::Refuse};
    QObject* context{nullptr};
    std::function<void(const QString& reason)> done;
    Rebase rebase;
    // False for a state the user is told was not saved (a Settings Save): when the write fails its bytes are
    // forgotten at once, never written later, and what the file was meant to say before is kept again.
    bool keepIfFailed{true};
};
void writeFile(const QString& path, QByteArray bytes, WriteOptions options);
void writeFile(const QString& path, QByteArray bytes, QFileDevice::Permissions permissions, bool invisible);

// The newest bytes handed over for `path` that are not on disk yet (queued, being written, or failed and
// waiting for a retry); nothing when the file on disk is the newest, or when they were forgotten (a write
// not kept when it failed, kept bytes dropped over a changed file).
std::optional<QByteArray> intended(const QString& path);

// Who is told, on the event loop, that a write failed (the old file is kept): once for a file, and
// again only after a write of it has succeeded in between, so a full disk is not a box per write. Without a
// reporter nothing is told.
using FailureReporter = std::function<void(const QString& path, const QString& reason)>;
void setFailureReporter(FailureReporter reporter);

// Writes again, in turn, every file whose newest bytes failed to reach the disk.
void retryFailed();

// Tells the failure reporter that `path` can't be kept up to date, as a failed write of it is told: once, and
// again only after a write of it has succeeded in between. For what the program declines to write at all
// (a file there that it can't read).
void reportFailure(const QString& path, const QString& reason);

// Any file work: runs on the writer in turn and returns "" or the reason it failed. `done` then runs on the
// event loop (not at all when `context` is gone by then); without a `done`, a failure goes to the failure
// reporter as the first path's. `paths` are the files the job touches, so settle() and pending() know them.
using Job = std::function<QString()>;
void run(const QStringList& paths, Job job, QObject* context = nullptr,
         std::function<void(const QString& reason)> done = {});

// Blocks until every write or job queued so far for `path` is done (every one, when `path` is empty).
void settle(const QString& path = {});

// Whether anything queued for `path` is not done yet.
bool pending(const QString& path);

// What identifies one version of a file on disk: a rewrite (a new file renamed over it) or an edit in place
// changes it.
struct Stamp {
    bool exists{false};
    quint64 device{0};
    quint64 inode{0};
    qint64 size{0};
    qint64 modifiedNs{0};
    qint64 changedNs{0};

    friend bool operator==(const Stamp&, const Stamp&) = default;
};
Stamp stamp(const QString& path);
// The stamp of `path` right after the writer's last whole-file write of it, whether that succeeded or not
// (none: not written this run, or the file holds other bytes than those handed over: kept bytes were made
// again from a file changed meanwhile, or dropped).
Stamp writtenStamp(const QString& path);

// Test seam: while held, queued work waits (settle() still does it all).
void holdForTests(bool hold);
// Test seam: forgets failed writes and what was told, once everything queued is done.
void resetForTests();

} // namespace BackgroundWrites
