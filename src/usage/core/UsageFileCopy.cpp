#include "usage/core/UsageFileCopy.h"

#include "platform/BackgroundWrites.h"
#include "platform/Files.h"
#include "usage/core/UsageFigures.h"

namespace usage {
namespace {

struct Copy {
    QString path;
    bool loaded{false};
    bool exists{false};
    std::optional<QString> text;
    BackgroundWrites::Stamp seen; // the file as it was when it was read
    bool written{false};          // handed to the writer since
};

Copy& copy()
{
    static Copy c;
    return c;
}

// Whether the file on disk is no longer what this run read or last wrote. While a write is still to come
// the copy in memory is the newer one.
bool changedOnDisk(const Copy& c)
{
    if (BackgroundWrites::pending(c.path))
        return false;
    const BackgroundWrites::Stamp now = BackgroundWrites::stamp(c.path);
    return now != (c.written ? BackgroundWrites::writtenStamp(c.path) : c.seen);
}

Copy& current(const QString& path)
{
    Copy& c = copy();
    if (c.loaded && c.path == path && !changedOnDisk(c))
        return c;
    c.path = path;
    c.loaded = true;
    c.written = false;
    // Bytes kept after a failed write hold records the disk doesn't have yet: they are the file as this run
    // means it (the writer adds them to the file as it is, should someone else change it meanwhile).
    if (const std::optional<QByteArray> kept = BackgroundWrites::intended(path)) {
        c.seen = BackgroundWrites::stamp(path);
        c.text = QString::fromUtf8(*kept);
        c.exists = true;
        c.written = true;
        return c;
    }
    c.seen = BackgroundWrites::stamp(path);
    c.text = readSmallFile(path, &c.exists);
    return c;
}

// Hands the new text to the writer with the change it makes, so that bytes kept after a failed write can be
// made again from the file as someone else left it.
void keepAndWrite(Copy& c, const QByteArray& text, BackgroundWrites::Rebase change)
{
    c.text = QString::fromUtf8(text);
    c.exists = true;
    c.written = true;
    BackgroundWrites::WriteOptions options;
    options.permissions = Files::PrivateFile;
    options.invisible = true;
    options.rebase = std::move(change);
    BackgroundWrites::writeFile(c.path, text, std::move(options));
}

QString textOf(const std::optional<QByteArray>& bytes) { return bytes ? QString::fromUtf8(*bytes) : QString(); }

} // namespace

std::optional<MonthUsage> usageFileMonth(const QString& path, const QString& month, bool* exists)
{
    const Copy& c = current(path);
    *exists = c.exists;
    if (!c.text)
        return std::nullopt;
    return readMonth(*c.text, month);
}

RecordResult recordUsage(const QString& path, const QString& month, const QString& model, double inputTokens,
                         double outputTokens, double images, double costMicroUSD, const QString& sharedFlag)
{
    Copy& c = current(path);
    // The month's earlier totals are out of reach: this record is lost rather than written over them.
    if (!c.text)
        return RecordResult::Unreadable;
    const auto record = [=](const QString& text) {
        MonthUsage usage = readMonth(text, month);
        addRecord(usage, model, inputTokens, outputTokens, images, costMicroUSD, sharedFlag);
        return fileText(month, usage);
    };
    keepAndWrite(c, record(*c.text), [record](const std::optional<QByteArray>& now) { return record(textOf(now)); });
    return RecordResult::Written;
}

void startMonth(const QString& path, const QString& month)
{
    keepAndWrite(current(path), emptyFileText(month), [month](const std::optional<QByteArray>& now) {
        // Someone else started the month already, and may have recorded into it since.
        if (now && readMonth(textOf(now), month).thisMonth)
            return *now;
        return emptyFileText(month);
    });
}

} // namespace usage
