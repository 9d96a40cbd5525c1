// The writer thread: work in the order it was handed over, a waiting whole-file write outdated by a newer one
// of the same file, settle() waiting only for what it names, answers on the event loop while their context
// lives.
#include "OrvaneTest.h"

#include "platform/BackgroundWrites.h"

#include <QFile>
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
