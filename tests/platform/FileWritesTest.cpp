// Writes on a disk that fills up: a whole-file write, a piecewise copy, a write to an open file and an append
// either complete or leave the file exactly as it was, and say why.
#include "OrvaneTest.h"

#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

using namespace Qt::Literals::StringLiterals;

using FileWritesTest = OrvaneTest;

namespace {

const QString FULL = u"No space left on device"_s;

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

// Each writer, on a disk with room for none, some or all but one of the new bytes, keeps the old file (or
// makes none) and leaves no temporary file behind; with room enough it writes everything.
TEST_F(FileWritesTest, AFullDiskKeepsTheOldFile)
{
    const QByteArray fresh = QByteArray(3000, 'n') + "end";
    struct Writer {
        const char* name;
        std::function<QString(const QString& path)> write;
        // What the file holds after a write that succeeded, from `old` ("(missing)" when there was none).
        std::function<QByteArray(const QByteArray& old)> after;
    };
    const auto replaced = [fresh](const QByteArray&) { return fresh; };
    const Writer writers[] = {
        {"whole file", [&](const QString& path) { return Files::writeAtomically(path, fresh); }, replaced},
        {"in pieces",
         [&](const QString& path) {
             Files::AtomicFile file(path);
             for (qsizetype at = 0; at < fresh.size(); at += 1000)
                 file.write(fresh.mid(at, 1000));
             return file.commit();
         },
         replaced},
        {"appended", [&](const QString& path) { return Files::appendWhole(path, fresh); },
         [fresh](const QByteArray& old) { return (old == "(missing)" ? QByteArray() : old) + fresh; }},
    };
    const struct {
        const char* name;
        qint64 room; // -1: no full disk
        bool fits;
    } disks[] = {
        {"full", 0, false},
        {"room for a little", 10, false},
        {"one byte short", fresh.size() - 1, false},
        {"room enough", fresh.size(), true},
        {"no limit", -1, true},
    };
    for (const Writer& w : writers) {
        for (const auto& disk : disks) {
            for (const bool existed : {true, false}) {
                SCOPED_TRACE(std::string(w.name) + ", " + disk.name + (existed ? ", over a file" : ", new file"));
                QTemporaryDir dir;
                const QString path = dir.filePath(u"file"_s);
                if (existed) {
                    ASSERT_TRUE(Files::writeAtomically(path, "old bytes\n").isEmpty());
                }
                const QByteArray old = contentOf(path);
                QString reason;
                if (disk.room < 0) {
                    reason = w.write(path);
                } else {
                    Files::ScopedFullDisk full(disk.room);
                    reason = w.write(path);
                }
                EXPECT_EQ(reason, disk.fits ? QString() : FULL);
                EXPECT_EQ(contentOf(path), disk.fits ? w.after(old) : old);
                EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                          disk.fits || existed ? QStringList{u"file"_s} : QStringList());
            }
        }
    }
}

// A file written through an open device (a temporary file renamed into place later) sees the full disk too.
TEST_F(FileWritesTest, WriteToDiskSaysTheDiskIsFull)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    {
        Files::ScopedFullDisk full(4);
        EXPECT_EQ(Files::writeToDisk(file, "0123456789"), FULL);
    }
    EXPECT_EQ(Files::writeToDisk(file, "abc"), QString());
    EXPECT_EQ(contentOf(file.fileName()), "0123abc");
}

// Guards nest: the inner one's room is gone when it ends, the outer one's is back.
TEST_F(FileWritesTest, FullDiskGuardsNest)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"f"_s);
    Files::ScopedFullDisk outer(0);
    {
        Files::ScopedFullDisk inner(100);
        EXPECT_EQ(Files::writeAtomically(path, "fits"), QString());
    }
    EXPECT_EQ(Files::writeAtomically(path, "no room"), FULL);
    EXPECT_EQ(contentOf(path), "fits");
}
