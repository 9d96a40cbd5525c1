#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSaveFile;

namespace Files {

inline constexpr QFileDevice::Permissions PrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Whose file it is decides what a link in its place means. The files the program names and creates in its
// own folders are never read or written through a link (Refuse): one put there would send what is written
// elsewhere. A file the user keeps himself, such as the preferences he links in from a folder of his own,
// is read and written where the link leads (Follow); the link stays. Only the last part of the path is
// looked at either way: a folder the user moved elsewhere by a link keeps working.
enum class Links { Refuse, Follow };

// Replaces the file's whole content atomically: a crash or a full disk leaves the old copy. A new file
// gets `permissions`; an existing one keeps its own mode, and its owner and group where the user may give
// them. With Follow, a link is kept and the regular file it leads to replaced (or made, when it leads
// nowhere), keeping that file's mode. Returns an empty string, or the reason it failed.
QString writeAtomically(const QString& path, const QByteArray& data, QFileDevice::Permissions permissions = PrivateFile,
                        Links links = Links::Refuse);

// writeAtomically in pieces (a copy read as it is written): every piece is written through, the whole is
// on disk before it replaces the file, and the file is replaced only by commit(). Destroyed without a
// commit, or after a failed write, the target stays exactly as it was.
//     AtomicFile out(path);
//     while (...) out.write(piece);
//     if (QString reason = out.commit(); !reason.isEmpty()) ...
class AtomicFile {
public:
    explicit AtomicFile(const QString& path, QFileDevice::Permissions permissions = PrivateFile,
                        Links links = Links::Refuse);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False once a write failed (later ones do nothing; commit() gives the reason).
    bool write(QByteArrayView bytes);
    // Marks the copy as failed: commit() will not replace the file.
    void fail(const QString& reason);
    // "" once the file is replaced, or the first reason anything failed.
    QString commit();

private:
    std::unique_ptr<QSaveFile> m_file;
    QString m_reason;
};

// Writes every byte to the open file and waits until they are on disk: Qt's own checks can let a write that
// failed for lack of space pass. Returns "" or the reason.
QString writeToDisk(QFileDevice& file, QByteArrayView bytes);

// Appends every byte or none: a failed append cuts the file back to the length it had (and removes a file it
// created), so it is exactly as before. A new file gets `permissions`. Only a regular file is appended to: a
// link, a FIFO or a device in its place is refused, never written through nor waited on. Returns "" or the
// reason.
QString appendWhole(const QString& path, QByteArrayView bytes, QFileDevice::Permissions permissions = PrivateFile);

// What creating a new file gave.
struct NewFile {
    bool created = false; // an empty file of ours is at the path now
    bool taken = false;   // something (a file, a folder, a link) is there already
    QString error;        // why it was neither made nor found taken
};

// Makes an empty file with `permissions` where nothing is, not even a link. Of several processes that try
// the same path at once exactly one gets it, so a name claimed this way is nobody else's.
NewFile createNewFile(const QString& path, QFileDevice::Permissions permissions = PrivateFile);

// Creates the folder and any missing parent, each private to the user (0700); an existing folder is kept
// as it is. Returns an empty string, or the reason it failed.
QString makePrivateFolder(const QString& path);

// makePrivateFolder, then the folder checked as a folder of the user's own that nobody else can use: not a
// link (which would send what is written there elsewhere), owned by the user, and 0700 (set when it isn't).
// Returns an empty string, or the reason it can't be used.
QString makeOwnFolder(const QString& path);

// Up to `maxBytes` from the start of a regular file, read without following a link and without ever
// waiting: nothing when the path is a link, a FIFO, a device or a folder, or can't be read. For files that
// anyone may have planted in the program's folders.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

// A settings or data file read whole; without bytes, `error` says why, in words for a message.
struct WholeFile {
    bool exists = false; // false: nothing at the path
    std::optional<QByteArray> bytes;
    QString error;
    bool tooLarge = false; // refused for its size alone
    // With Follow: a link is at the path but nothing where it leads, so a write would make the file there.
    bool leadsNowhere = false;
};

// The one reader of settings and data files: a regular file only, opened without ever waiting (a FIFO or a
// device in its place would block, or do something), and refused whole when larger than `maxBytes`, so a
// planted or damaged file costs neither time nor memory. A link is refused unless `links` is Follow, for
// paths the user named himself and files he keeps himself; then it is the file it points to that must be
// regular.
WholeFile readWholeFile(const QString& path, qint64 maxBytes, Links links = Links::Refuse);

// Whether the path is a regular file itself, not a link to one.
bool isPlainFile(const QString& path);

// Classic type and creator codes and the invisible flag, kept as user extended attributes where the file
// system has them; best effort, nothing happens elsewhere.
void setTypeAndCreator(const QString& path, const QByteArray& type, const QByteArray& creator);
QByteArray typeCode(const QString& path);
QByteArray creatorCode(const QString& path);
void setInvisible(const QString& path, bool invisible);
bool isInvisible(const QString& path);

// Test seam: the disk fills up after `bytesLeft` more bytes; every write of the functions above fails then with
// "No space left on device", as on a full file system. Puts back what was there before, so guards may nest.
class ScopedFullDisk {
public:
    explicit ScopedFullDisk(qint64 bytesLeft = 0);
    ~ScopedFullDisk();
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;

private:
    qint64 m_previous{-1};
};

// Test seam: `hook` runs right before every flush to disk the functions above make, on the thread that makes it
// (to slow the flushes down, or to see which thread waits for them). Puts back the hook there was before.
class ScopedFlushHook {
public:
    explicit ScopedFlushHook(std::function<void()> hook);
    ~ScopedFlushHook();
    ScopedFlushHook(const ScopedFlushHook&) = delete;
    ScopedFlushHook& operator=(const ScopedFlushHook&) = delete;

private:
    std::function<void()> m_previous;
};

} // namespace Files
