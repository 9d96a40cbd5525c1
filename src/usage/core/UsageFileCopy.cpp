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
    c.seen = BackgroundWrites::stamp(path);
    c.text = readSmallFile(path, &c.exists);
    c.loaded = true;
    c.written = false;
    return c;
}

void keepAndWrite(Copy& c, const QByteArray& text)
{
    c.text = QString::fromUtf8(text);
    c.exists = true;
    c.written = true;
    BackgroundWrites::writeFile(c.path, text, Files::PrivateFile, true);
}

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
    MonthUsage usage = readMonth(*c.text, month);
    addRecord(usage, model, inputTokens, outputTokens, images, costMicroUSD, sharedFlag);
    keepAndWrite(c, fileText(month, usage));
    return RecordResult::Written;
}

void replaceUsageFile(const QString& path, const QByteArray& text) { keepAndWrite(current(path), text); }

} // namespace usage
