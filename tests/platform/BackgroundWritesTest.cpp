// The writer thread: work in the order it was handed over, a waiting whole-file write outdated by a newer one
// of the same file, settle() waiting only for what it names, answers on the event loop while their context
// lives.
#include "OrvaneTest.h"

#include "platform/BackgroundWrites.h"
#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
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
    // Room again: the write that succeeds brings the alerts file's failed write after it, so both are told anew.
    write(usage, "written");
    BackgroundWrites::settle();
    EXPECT_EQ(readFile(alerts), "c");
    {
        Files::ScopedFullDisk full;
        write(usage, "kept for later");
        write(alerts, "kept for later");
        write(usage, "kept for later, newer");
    }
    drainEvents();
    EXPECT_EQ(told, (QStringList{u"usage: No space left on device"_s, u"alerts: No space left on device"_s}));
    EXPECT_EQ(readFile(usage), "written");
}

// A write that fails keeps its bytes: readers get them meanwhile, and they reach the disk at the next chance,
// whichever comes first: the next work that succeeds, or a retry (as at quit). A newer write outdates them.
TEST_F(BackgroundWritesTest, FailedBytesAreKeptAndWrittenAtTheNextChance)
{
    QTemporaryDir dir;
    const QString usage = dir.filePath(u"usage"_s);
    const QString alerts = dir.filePath(u"alerts"_s);
    const QString other = dir.filePath(u"other"_s);
    ASSERT_TRUE(Files::writeAtomically(usage, "old usage").isEmpty());
    const auto write = [](const QString& path, const char* text) {
        BackgroundWrites::writeFile(path, text, Files::PrivateFile, false);
    };
    struct Case {
        const char* name;
        std::function<void()> nextChance;
    };
    const Case cases[] = {
        {"a later write that succeeds", [&] { write(other, "fine"); }},
        {"a job that succeeds", [&] { BackgroundWrites::run({other}, [] { return QString(); }); }},
        {"a retry", [] { BackgroundWrites::retryFailed(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray meant = QByteArray("usage as meant ") + c.name;
        {
            Files::ScopedFullDisk full;
            write(usage, "an older count");
            write(usage, meant.constData());
            write(alerts, "High");
            BackgroundWrites::settle();
            // Nothing more happens while the disk stays full, whatever is tried.
            BackgroundWrites::retryFailed();
            BackgroundWrites::settle();
        }
        EXPECT_EQ(readFile(usage), "old usage");
        EXPECT_FALSE(QFile::exists(alerts));
        EXPECT_EQ(BackgroundWrites::intended(usage), meant);
        EXPECT_EQ(BackgroundWrites::intended(alerts), "High");

        c.nextChance();
        BackgroundWrites::settle();
        EXPECT_EQ(readFile(usage), meant);
        EXPECT_EQ(readFile(alerts), "High");
        EXPECT_EQ(BackgroundWrites::intended(usage), std::nullopt);
        EXPECT_EQ(BackgroundWrites::intended(alerts), std::nullopt);
        ASSERT_TRUE(Files::writeAtomically(usage, "old usage").isEmpty());
        ASSERT_TRUE(QFile::remove(alerts));
    }

    // A newer write replaces the failed bytes, and a retry never brings the older ones back.
    {
        Files::ScopedFullDisk full;
        write(usage, "failed");
        BackgroundWrites::settle();
    }
    write(usage, "newer");
    BackgroundWrites::retryFailed();
    BackgroundWrites::settle();
    EXPECT_EQ(readFile(usage), "newer");
    drainEvents();
    takeMessages();
}

// A write with an answer of its own tells its failure there, every time (a Save the user asked for); its bytes are
// kept and written at the next chance all the same.
TEST_F(BackgroundWritesTest, AWriteWithAnAnswerTellsItsOwnFailure)
{
    QTemporaryDir dir;
    const QString prefs = dir.filePath(u"prefs"_s);
    QStringList told;
    BackgroundWrites::setFailureReporter([&told](const QString& path, const QString&) { told.append(path); });
    struct Unset {
        ~Unset() { BackgroundWrites::setFailureReporter({}); }
    } unset;
    QStringList answers;
    const auto save = [&](const char* text) {
        BackgroundWrites::WriteOptions options;
        options.type = "pref";
        options.creator = "BRWK";
        options.done = [&answers](const QString& reason) { answers.append(reason); };
        BackgroundWrites::writeFile(prefs, text, std::move(options));
        BackgroundWrites::settle(prefs);
        drainEvents();
    };
    {
        Files::ScopedFullDisk full;
        save("one");
        save("two");
        BackgroundWrites::retryFailed(); // a retry's failure is nobody's news
        BackgroundWrites::settle();
        drainEvents();
    }
    EXPECT_EQ(answers, (QStringList{u"No space left on device"_s, u"No space left on device"_s}));
    EXPECT_TRUE(told.isEmpty());
    BackgroundWrites::retryFailed();
    BackgroundWrites::settle();
    EXPECT_EQ(readFile(prefs), "two");
    EXPECT_EQ(Files::typeCode(prefs), "pref");
    save("three");
    EXPECT_EQ(answers.last(), QString());
    EXPECT_EQ(readFile(prefs), "three");
}
