#include "OrvaneTest.h"

#include "FakeKeychain.h"
#include "RecordingSpeech.h"

#include "state/Globals.h"
#include "platform/BackgroundWrites.h"
#include "platform/HttpRequestSocket.h"
#include "platform/Keychain.h"
#include "platform/Paths.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QThread>

#include <utility>

using namespace Qt::Literals::StringLiterals;

QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << ']';
}
QT_END_NAMESPACE

namespace {
FixtureSteps& fixtureSteps()
{
    static FixtureSteps steps;
    return steps;
}
} // namespace

void setFixtureSteps(FixtureSteps steps) { fixtureSteps() = std::move(steps); }

namespace detail {

void prepareTestProcess()
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Every test runs in the same locale, whatever the machine's.
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LC_ALL");
}

void startTests(int& argc, char** argv)
{
    QCoreApplication::setApplicationName(u"Orvane"_s);
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
}

} // namespace detail

QStringList OrvaneTest::takeMessages() { return std::exchange(messages, {}); }

void OrvaneTest::SetUp()
{
    ASSERT_TRUE(m_prefs.isValid());
    ASSERT_TRUE(m_temp.isValid());
    if (fixtureSteps().setUp)
        fixtureSteps().setUp({messages, beeps});
    Globals::ResetForTests();
    Paths::setPreferencesFolderForTests(m_prefs.path());
    Paths::setTemporaryFolderForTests(m_temp.path());
    auto fake = std::make_unique<FakeKeychain>();
    keychain = fake.get();
    Keychain::setBackendForTests(std::move(fake));
    installLoudSpeech();
}

void OrvaneTest::TearDown()
{
    // A box the test didn't read is a message the user would have seen without the test knowing. What
    // arrives while the tear-down steps close the windows comes after the test and is not its business.
    EXPECT_TRUE(messages.isEmpty()) << "message boxes the test did not expect: " << messages.join(u" | ").toStdString();
    // A request still in flight goes before the windows close: its answer, arriving while they close, would
    // name the main window and so build it again, with start-up requests of its own that nothing frees.
    HttpRequestSocket::abandonAllRequestsForTests();
    if (fixtureSteps().tearDown)
        fixtureSteps().tearDown();
    // What the test left for the writer thread lands in its own folder, not the next test's.
    BackgroundWrites::holdForTests(false);
    BackgroundWrites::settle();
    BackgroundWrites::resetForTests(); // nor is a write that failed here tried again there
    // Nor may one started while the windows closed answer into the next test, nor one that a last answer (the
    // keyring's, say) started while these events drain: the program's requests all end here.
    HttpRequestSocket::abandonAllRequestsForTests();
    drainEvents();
    HttpRequestSocket::abandonAllRequestsForTests();
    if (fixtureSteps().cleanUp)
        fixtureSteps().cleanUp();
    Paths::setPreferencesFolderForTests({});
    Paths::setTemporaryFolderForTests({});
    Globals::ResetForTests();
    keychain = nullptr;
    Keychain::setBackendForTests(nullptr);
}

bool waitUntil(const std::function<bool()>& predicate, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "condition not met within " << timeoutMs << " ms";
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

void drainEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QByteArray readFile(const QString& path)
{
    BackgroundWrites::settle(path); // what the program has written, whichever thread writes it
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
