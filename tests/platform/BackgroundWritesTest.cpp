// The writer thread: work in the order it was handed over, a waiting whole-file write outdated by a newer one
// of the same file, settle() waiting only for what it names, answers on the event loop while their context
// lives.
#include "OrvaneTest.h"

#include "platform/BackgroundWrites.h"
#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

using BackgroundWritesTest = OrvaneTest;

TEST_F(BackgroundWritesTest, InOrderNewestContentAndAnswersWhileTheContextLives)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(u"a"_s);
    const QString b = dir.filePath(u"b"_s);
    std::mutex m;
    QStringList order;
    const auto job = [&](const QString& name) {
        return [&, name] {
            std::lock_guard lock(m);
            order.append(name);
            return QString();
        };
    };
    QStringList answers;
    auto context = std::make_unique<QObject>();

    BackgroundWrites::holdForTests(true);
    BackgroundWrites::writeFile(a, "first", QFile::ReadOwner | QFile::WriteOwner, false);
    BackgroundWrites::run({b}, job(u"b1"_s), context.get(), [&](const QString& r) { answers.append(u"b1:"_s + r); });
    BackgroundWrites::writeFile(a, "second", QFile::ReadOwner | QFile::WriteOwner, false);
    BackgroundWrites::writeFile(a, "third", QFile::ReadOwner | QFile::WriteOwner, false); // outdates "second"
    BackgroundWrites::run({b}, job(u"b2"_s), context.get(), [&](const QString& r) { answers.append(u"b2:"_s + r); });
    EXPECT_TRUE(BackgroundWrites::pending(a));
    EXPECT_FALSE(QFile::exists(a));

    // Settling a runs what comes before its last write, and nothing after it.
    BackgroundWrites::settle(a);
    EXPECT_EQ(readFile(a), "third");
    EXPECT_EQ(order, QStringList{u"b1"_s});
    EXPECT_TRUE(BackgroundWrites::pending(b));

    drainEvents();
    EXPECT_EQ(answers, QStringList{u"b1:"_s});
    BackgroundWrites::settle(b);
    context.reset(); // gone before its answer is delivered
    drainEvents();
    EXPECT_EQ(order, (QStringList{u"b1"_s, u"b2"_s}));
    EXPECT_EQ(answers, QStringList{u"b1:"_s});

    BackgroundWrites::run(
        {b}, [] { return u"full"_s; }, nullptr, [&](const QString& r) { answers.append(r); });
    BackgroundWrites::settle();
    drainEvents();
    EXPECT_EQ(answers.last(), u"full"_s);
    EXPECT_FALSE(BackgroundWrites::pending(QString()));
}

// A write that fails keeps the old file and is told once per file: a full disk fails every write of it, and the
// user hears of it again only after one succeeded in between. A job without an answer of its own is told the
// same way.
TEST_F(BackgroundWritesTest, AFailedWriteIsToldOncePerFile)
{
    QTemporaryDir dir;
    const QString usage = dir.filePath(u"usage"_s);
    const QString alerts = dir.filePath(u"alerts"_s);
    const QString config = dir.filePath(u"config"_s);
    ASSERT_TRUE(Files::writeAtomically(usage, "34 bytes of figures kept till now\n").isEmpty());
    QStringList told;
    BackgroundWrites::setFailureReporter([&told](const QString& path, const QString& reason) {
        told.append(QFileInfo(path).fileName() + u": "_s + reason);
    });
    struct Unset {
        ~Unset() { BackgroundWrites::setFailureReporter({}); }
    } unset;
    const auto write = [](const QString& path, const char* text) {
        BackgroundWrites::writeFile(path, text, Files::PrivateFile, false);
        BackgroundWrites::settle(path);
    };
    {
        Files::ScopedFullDisk full;
        for (const char* text : {"a", "b", "c"}) {
            write(usage, text);
            write(alerts, text);
        }
        BackgroundWrites::run({config}, [config] { return Files::writeAtomically(config, "x"); });
        BackgroundWrites::settle();
        drainEvents();
        EXPECT_EQ(told, (QStringList{u"usage: No space left on device"_s, u"alerts: No space left on device"_s,
                                     u"config: No space left on device"_s}));
        EXPECT_EQ(readFile(usage), "34 bytes of figures kept till now\n");
        EXPECT_FALSE(QFile::exists(alerts));
    }
    told.clear();
    write(usage, "written");
    {
        Files::ScopedFullDisk full;
        write(usage, "lost");
        write(alerts, "lost");
    }
    drainEvents();
    EXPECT_EQ(told, QStringList{u"usage: No space left on device"_s});
    EXPECT_EQ(readFile(usage), "written");
}
