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

namespace {

// A record as the usage and alerts files take them: a line added to the file as it is.
BackgroundWrites::Rebase adding(const QByteArray& line)
{
    return [line](const std::optional<QByteArray>& now) { return now.value_or(QByteArray()) + line; };
}

void writeKept(const QString& path, const QByteArray& bytes, BackgroundWrites::Rebase rebase)
{
    BackgroundWrites::WriteOptions options;
    options.rebase = std::move(rebase);
    BackgroundWrites::writeFile(path, bytes, std::move(options));
    BackgroundWrites::settle(path);
}

} // namespace

// Kept bytes land only over the version of the file they were made from. Over a file changed since, whoever
// changed it, nothing put there is lost: records kept are added to it as it is now, oldest first, whether a
// retry or the next record brings them; a whole state is dropped and the file stays as it is.
TEST_F(BackgroundWritesTest, KeptBytesLandOnlyOverTheFileTheyWereMadeFrom)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        const char* before; // nullptr: no file
        std::function<void(const QString& path)> change;
    };
    const Case cases[] = {
        {"edited by hand in place", "ours\n",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // the same file, truncated: no new inode
             file.write("edited by hand\n");
         }},
        {"renamed over by another writer", "ours\n",
         [](const QString& path) { ASSERT_TRUE(Files::writeAtomically(path, "another's\n").isEmpty()); }},
        {"made where there was none", nullptr,
         [](const QString& path) { ASSERT_TRUE(Files::writeAtomically(path, "another's\n").isEmpty()); }},
    };
    for (const Case& c : cases) {
        for (const bool nextRecord : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (nextRecord ? ", then a record" : ", then a retry"));
            const QString records = dir.filePath(u"records"_s);
            const QString state = dir.filePath(u"state"_s);
            QFile::remove(records);
            QFile::remove(state);
            const QByteArray before = c.before ? QByteArray(c.before) : QByteArray();
            if (c.before) {
                ASSERT_TRUE(Files::writeAtomically(records, before).isEmpty());
                ASSERT_TRUE(Files::writeAtomically(state, before).isEmpty());
            }
            {
                Files::ScopedFullDisk full;
                writeKept(records, before + "1\n", adding("1\n"));
                writeKept(records, before + "1\n2\n", adding("2\n"));
                writeKept(state, "our whole state\n", {});
            }
            EXPECT_EQ(BackgroundWrites::intended(records), before + "1\n2\n");
            c.change(records);
            c.change(state);
            const QByteArray changed = readFile(records);

            if (nextRecord) {
                writeKept(records, before + "1\n2\n3\n", adding("3\n"));
                BackgroundWrites::settle();
                EXPECT_EQ(readFile(records), changed + "1\n2\n3\n");
            } else {
                BackgroundWrites::retryFailed();
                BackgroundWrites::settle();
                EXPECT_EQ(readFile(records), changed + "1\n2\n");
            }
            EXPECT_EQ(readFile(state), changed);
            EXPECT_EQ(BackgroundWrites::intended(records), std::nullopt);
            EXPECT_EQ(BackgroundWrites::intended(state), std::nullopt);
            // What landed is not what was handed over: a copy of that is out of date.
            EXPECT_FALSE(BackgroundWrites::writtenStamp(records).exists);
            // Nothing is left to land later over what is there now.
            writeKept(records, "a state of ours, later\n", {});
            BackgroundWrites::retryFailed();
            BackgroundWrites::settle();
            EXPECT_EQ(readFile(records), "a state of ours, later\n");
            EXPECT_EQ(readFile(state), changed);
        }
    }
    drainEvents();
    takeMessages();
}

// A write not kept when it fails (a Save the user is told could not be saved) is forgotten at once: readers see
// the file again, and nothing writes it later. What was kept before it is kept again in its place.
TEST_F(BackgroundWritesTest, AWriteNotKeptIsForgottenWhenItFails)
{
    QTemporaryDir dir;
    const QString prefs = dir.filePath(u"prefs"_s);
    QStringList answers;
    const auto save = [&](const char* text) {
        BackgroundWrites::WriteOptions options;
        options.keepIfFailed = false;
        options.done = [&answers](const QString& reason) { answers.append(reason); };
        BackgroundWrites::writeFile(prefs, text, std::move(options));
        BackgroundWrites::settle(prefs);
        drainEvents();
    };
    {
        Files::ScopedFullDisk full;
        BackgroundWrites::writeFile(prefs, "made new", Files::PrivateFile, false); // kept
        BackgroundWrites::settle(prefs);
        save("saved");
        EXPECT_EQ(answers, QStringList{u"No space left on device"_s});
        EXPECT_EQ(BackgroundWrites::intended(prefs), "made new");
    }
    BackgroundWrites::retryFailed();
    BackgroundWrites::settle();
    EXPECT_EQ(readFile(prefs), "made new");

    {
        Files::ScopedFullDisk full;
        save("saved again");
    }
    EXPECT_EQ(BackgroundWrites::intended(prefs), std::nullopt);
    BackgroundWrites::retryFailed();
    BackgroundWrites::settle();
    EXPECT_EQ(readFile(prefs), "made new");
    save("saved at last");
    EXPECT_EQ(answers, (QStringList{u"No space left on device"_s, u"No space left on device"_s, QString()}));
    EXPECT_EQ(readFile(prefs), "saved at last");
    drainEvents();
    takeMessages();
}
