// Usage accounting in the running program: answers counted into the month's file, the indicator, the alert
// to the maker's proxy and the usage window.
#include "ChatStart.h"
#include "LiveRequests.h"
#include "FakeServer.h"
#include "OrvaneTest.h"
#include "DesktopFakes.h"
#include "TestCertificates.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "app/Menu.h"
#include "platform/widgets/Pictures.h"
#include "imagegen/ImageGenerateWin.h"
#include "platform/BackgroundWrites.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/widgets/Fields.h"
#include "platform/ModeTimer.h"
#include "platform/ServiceEndpoints.h"
#include "settings/core/DataFolders.h"
#include "usage/UsageGlobals.h"
#include "usage/UsageWin.h"
#include "usage/core/UsageFiles.h"
#include "state/Version.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>

using namespace Qt::Literals::StringLiterals;
using localservice::ScriptedReply;

namespace {

const QByteArray PROXY_PATH = ServicePaths::ChatProxy;
const QByteArray ALERT_PATH = ServicePaths::UsageAlert;

bool sameImage(const QIcon& icon, const QPixmap& picture)
{
    const auto argb = [](const QImage& i) { return i.convertToFormat(QImage::Format_ARGB32_Premultiplied); };
    return argb(icon.pixmap(picture.size()).toImage()) == argb(picture.toImage());
}

class UsageTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        chatReadyMainWin();
        Globals::CurrentHiddenUserEmail = u"me@example.org"_s;
        QDir().mkpath(DataFolders::appDataFolder());
    }
    void TearDown() override
    {
        m_endpoints.reset();
        OrvaneTest::TearDown();
    }

    void useMakerServer(const FakeServer& fake)
    {
        const QString base = fake.url(u""_s, false);
        m_endpoints.emplace(ServiceEndpoints::forHosts(base, base));
        Globals::CurrentHiddenProxyServer = ServiceEndpoints::chatProxy();
    }
    void sendPrompt(const QString& text)
    {
        MainWin& main = MainWin::instance();
        Ui::SetText(main.ChatPromptInput, text);
        main.SetSendEnabled(true);
        QTest::mouseClick(main.SendButton, Qt::LeftButton);
    }
    bool waitForRequestsToEnd()
    {
        return waitUntil([] { return liveRequests().isEmpty(); });
    }

    static QString usageFile() { return QString::fromUtf8(readFile(DataFolders::appDataFolder() + u"/usage"_s)); }
    static QString alertsFile()
    {
        return QString::fromUtf8(readFile(DataFolders::appDataFolder() + u"/usage-alerts"_s));
    }
    static void writeUsageFile(const QByteArray& text)
    {
        QFile f(DataFolders::appDataFolder() + u"/usage"_s);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The message boxes shown once queued calls have run.
    QStringList boxesShown()
    {
        drainEvents();
        return takeMessages();
    }

    ScopedClock clock{QDateTime(QDate(2026, 7, 14), QTime(10, 0))};

private:
    std::optional<ServiceEndpoints::ScopedOverride> m_endpoints;
};

} // namespace

// Chats answered with and without usage headers, month by month: the file after each answer.
TEST_F(UsageTest, AnswersAreCountedIntoTheMonthsFile)
{
    FakeServer fake;
    useMakerServer(fake);
    Globals::APIKey.clear();
    const struct {
        const char* what;
        QDate date;
        HttpHeaderList headers;
        QByteArray answer;
        const char16_t* file;
    } cases[] = {
        {"headers, shared key",
         {2026, 7, 14},
         {{"x-orvane-model", "gpt-5.6-luna"},
          {"X-Orvane-Input-Tokens", "1200"},
          {"X-ORVANE-OUTPUT-TOKENS", "300"},
          {"X-Orvane-Cost-MicroUSD", "600"},
          {"X-Orvane-Shared-Key", "1"}},
         "Hello",
         u"2026-07\n600\ngpt-5.6-luna|1200|300|0\n"},
        {"headers, the user's key paid",
         {2026, 7, 15},
         {{"X-Orvane-Model", "gpt-5"},
          {"X-Orvane-Input-Tokens", "10"},
          {"X-Orvane-Cost-MicroUSD", "90"},
          {"X-Orvane-Shared-Key", "0"}},
         "Hi",
         u"2026-07\n600\ngpt-5.6-luna|1200|300|0\ngpt-5|10|0|0\n"},
        {"an image count of 3 counts one",
         {2026, 7, 16},
         {{"X-Orvane-Model", "gpt-5"},
          {"X-Orvane-Image-Count", "3"},
          {"X-Orvane-Cost-MicroUSD", "1000"},
          {"X-Orvane-Shared-Key", "1"}},
         "Hi",
         u"2026-07\n1600\ngpt-5.6-luna|1200|300|0\ngpt-5|10|0|1\n"},
        {"a forged model id stays in its row",
         {2026, 7, 17},
         {{"X-Orvane-Model", "x|99999999|0|0"}, {"X-Orvane-Input-Tokens", "5"}, {"X-Orvane-Shared-Key", "1"}},
         "Hi",
         u"2026-07\n1600\ngpt-5.6-luna|1200|300|0\ngpt-5|10|0|1\nx_99999999_0_0|5|0|0\n"},
        // The system prompt, CR and the request text ("You:    \\nTell me\\n\\n" as sent): 50 characters, 13
        // tokens; the answer without its label: 20 characters, 5 tokens; 13 x 0.2 + 5 x 1.2 = 8.6 micro-dollars.
        {"no headers: estimated",
         {2026, 7, 18},
         {},
         "ChatGPT:twenty characters!!!",
         u"2026-07\n1609\ngpt-5.6-luna|1213|305|0\ngpt-5|10|0|1\nx_99999999_0_0|5|0|0\n"},
        {"a cost without counts is estimated",
         {2026, 8, 1},
         {{"X-Orvane-Model", "gpt-5"}, {"X-Orvane-Cost-MicroUSD", "7"}},
         "twenty characters!!!",
         u"2026-08\n9\ngpt-5.6-luna|13|5|0\n"},
    };
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clock.set(QDateTime(c.date, QTime(10, 0)));
        fake.enqueue(PROXY_PATH, {.headers = c.headers, .body = c.answer});
        Globals::ConversationHistory.clear();
        Globals::ConversationArray.clear();
        sendPrompt(u"Tell me"_s);
        ASSERT_TRUE(fake.waitForRequests(++sent));
        ASSERT_TRUE(waitForRequestsToEnd());
        EXPECT_EQ(usageFile(), QString::fromUtf16(c.file));
        EXPECT_FALSE(Globals::GotServerUsage);
    }
    EXPECT_EQ(Globals::UsageLevelPublic, u"Low"_s);
}

// Moderate and then High while the shared key pays: one alert each on the wire, one box each, the alerts
// file; further records send nothing; a new month starts afresh.
TEST_F(UsageTest, OneAlertPerLevelAndMonth)
{
    FakeServer fake;
    useMakerServer(fake);
    fake.setFallback({.body = "ok"});

    Globals::RecordAPIUsage(u"gpt-5.6-luna"_s, 40'000, 10'000, 0, 250'000, u"1"_s);  // Low
    Globals::RecordAPIUsage(u"gpt-image-2.5-flare"_s, 10'000, 0, 1, 60'000, u"1"_s); // 60,000 tokens
    ASSERT_TRUE(fake.waitForRequests(1));
    ASSERT_TRUE(waitForRequestsToEnd());
    const auto& request = fake.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, ALERT_PATH);
    EXPECT_EQ(request.body, "{}");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    HttpHeaderList ours;
    for (const auto& [name, value] : request.headers) {
        if (!QList<QByteArray>{"host", "connection", "accept", "accept-language", "accept-encoding", "user-agent",
                               "content-type", "content-length"}
                 .contains(name.toLower()))
            ours.append(name, value);
    }
    const HttpHeaderList expected = {
        {"App-Version", Version::Text.toUtf8()},
        {"App-Client", "UB"},
        {"Email", "me@example.org"},
        {"X-Orvane-Usage-Level", "Moderate"},
        {"X-Orvane-Input-Tokens", "60000"},
        {"X-Orvane-Output-Tokens", "0"},
        {"X-Orvane-Image-Count", "1"},
        {"X-Orvane-Cost-MicroUSD", "310000"},
    };
    EXPECT_EQ(ours, expected);
    EXPECT_EQ(alertsFile(), u"2026-07\nModerate\n"_s);
    EXPECT_EQ(boxesShown(), QStringList{u"Warning: \r\rYou have reached Moderate API usage. Open the usage window "
                                        u"for more information."_s});
    EXPECT_EQ(Globals::RequestType, RequestKind::None);

    Globals::RecordAPIUsage(u"gpt-5"_s, 1, 1, 0, 10, u"1"_s);      // still Moderate: nothing more
    Globals::RecordAPIUsage(u"gpt-5"_s, 1, 1, 0, 700'000, u"1"_s); // High
    ASSERT_TRUE(fake.waitForRequests(2));
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_EQ(fake.requests()[1].header("X-Orvane-Usage-Level"), "High");
    EXPECT_EQ(fake.requests()[1].header("X-Orvane-Cost-MicroUSD"), "1010010");
    EXPECT_EQ(alertsFile(), u"2026-07\nModerate\nHigh\n"_s);
    EXPECT_EQ(boxesShown().size(), 1);
    Globals::RecordAPIUsage(u"gpt-5"_s, 1, 1, 0, 10, u"1"_s);
    drainEvents();
    EXPECT_EQ(fake.requests().size(), 2);
    EXPECT_TRUE(boxesShown().isEmpty());

    // August: straight to High.
    clock.set(QDateTime(QDate(2026, 8, 1), QTime(0, 1)));
    Globals::RecordAPIUsage(u"gpt-5"_s, 1, 1, 0, 1'000'000, u"1"_s);
    ASSERT_TRUE(fake.waitForRequests(3));
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_EQ(fake.requests()[2].header("X-Orvane-Usage-Level"), "High");
    EXPECT_EQ(fake.requests()[2].header("X-Orvane-Input-Tokens"), "2");
    EXPECT_EQ(alertsFile(), u"2026-08\nHigh\n"_s);
    EXPECT_EQ(boxesShown().size(), 1);
}

// With the user's own key nothing is sent, written or shown; the indicator still tells the level.
TEST_F(UsageTest, NoAlertWithTheUsersOwnKey)
{
    FakeServer fake;
    useMakerServer(fake);
    Globals::APIKey = u"sk-mine"_s;
    Globals::RecordAPIUsage(u"gpt-5"_s, 300'000, 0, 0, 2'000'000, u"1"_s);
    drainEvents();
    EXPECT_TRUE(fake.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(DataFolders::appDataFolder() + u"/usage-alerts"_s));
    EXPECT_TRUE(boxesShown().isEmpty());
    EXPECT_EQ(Globals::UsageLevelPublic, u"High"_s);
    EXPECT_TRUE(sameImage(MainWin::instance().UsageButton->icon(), Pictures::GraphHigh()));
}

// The warning is built after the main window has painted what brought the usage, never before nor from
// inside the handler.
TEST_F(UsageTest, TheWarningFollowsThePaint)
{
    FakeServer fake;
    useMakerServer(fake);
    fake.setFallback({.body = "ok"});
    MainWin& main = MainWin::instance();
    ASSERT_TRUE(main.isVisible());
    // What had been shown when each paint of the window began.
    class PaintWatch : public QObject {
    public:
        explicit PaintWatch(QStringList& shown) : m_shown(shown) {}
        QList<qsizetype> boxesAtPaint;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::UpdateRequest)
                boxesAtPaint.append(m_shown.size());
            return false;
        }

    private:
        QStringList& m_shown;
    } watch(messages);
    main.installEventFilter(&watch);

    Globals::RecordAPIUsage(u"gpt-image-2.5-flare"_s, 60'000, 0, 1, 60'000, u"1"_s); // Moderate

    EXPECT_TRUE(messages.isEmpty());
    ASSERT_TRUE(fake.waitForRequests(1));
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_EQ(boxesShown().size(), 1);
    main.removeEventFilter(&watch);
    ASSERT_FALSE(watch.boxesAtPaint.isEmpty());
    EXPECT_EQ(watch.boxesAtPaint.first(), 0);
}

// Reached while a chat is in flight: the alert waits for the chat's answer, then goes out once; the
// chat's transcript never takes the alert's answer.
TEST_F(UsageTest, AnAlertWaitsForTheRequestInFlight)
{
    FakeServer fake;
    useMakerServer(fake);
    writeUsageFile("2026-07\n0\ngpt-5.6-luna|59999|0|0\n");
    fake.enqueue(PROXY_PATH, {.headers = {{"X-Orvane-Model", "gpt-5.6-luna"},
                                          {"X-Orvane-Input-Tokens", "600"},
                                          {"X-Orvane-Output-Tokens", "600"}},
                              .body = "The answer",
                              .hold = true});
    fake.enqueue(ALERT_PATH, {.body = "alert body", .hold = true});
    sendPrompt(u"Question"_s);
    ASSERT_TRUE(fake.waitForRequests(1));
    // Moderate reached during the chat, and again by the chat's own answer: one pending alert.
    Globals::RecordAPIUsage(u"gpt-5"_s, 1, 0, 0, 0, u"1"_s);
    EXPECT_EQ(Globals::PendingUsageAlertLevel, u"Moderate"_s);
    EXPECT_EQ(Globals::UsageLevelPublic, u"Moderate"_s);
    drainEvents();
    EXPECT_EQ(fake.requests().size(), 1);

    fake.releaseHeld();
    ASSERT_TRUE(fake.waitForRequests(2));
    EXPECT_EQ(fake.requests()[1].path, ALERT_PATH);
    EXPECT_EQ(fake.requests()[1].header("X-Orvane-Input-Tokens"), "61200");
    EXPECT_EQ(Globals::PendingUsageAlertLevel, QString());
    EXPECT_TRUE(sameImage(MainWin::instance().UsageButton->icon(), Pictures::GraphMid()));

    // A chat sent while the alert is in flight; the alert's answer comes first, and is taken before the chat's
    // is sent.
    fake.enqueue(PROXY_PATH, {.body = "Second answer", .hold = true});
    sendPrompt(u"Again"_s);
    ASSERT_TRUE(fake.waitForRequests(3));
    ASSERT_EQ(liveRequests().size(), 2);
    fake.releaseHeld(ALERT_PATH);
    ASSERT_TRUE(waitUntil([] { return liveRequests().size() == 1; }));
    EXPECT_FALSE(Globals::ConversationHistory.contains(u"alert body"_s));
    fake.releaseHeld(PROXY_PATH);
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_FALSE(Globals::ConversationHistory.contains(u"alert body"_s));
    EXPECT_TRUE(Globals::ConversationHistory.contains(u"Second answer"_s));
    EXPECT_EQ(fake.requests().size(), 3);
    EXPECT_EQ(boxesShown().size(), 1);
}

// With TLS usable the alert goes to the secure form of the address.
TEST_F(UsageTest, AlertOverTls)
{
    const TestCertificateAuthority& ca = TestCertificateAuthority::shared();
    ASSERT_TRUE(ca.isValid()) << ca.error().toStdString();
    ScopedTrustedTestCa trust;
    FakeServer fake(FakeServer::Mode::PlainAndTls);
    useMakerServer(fake);
    fake.setFallback({.body = "ok"});
    Globals::HttpsEnabled = true;
    Globals::RecordAPIUsage(u"gpt-5"_s, 1, 1, 0, 300'000, u"1"_s);
    ASSERT_TRUE(fake.waitForRequests(1));
    EXPECT_TRUE(fake.requests()[0].encrypted);
    EXPECT_EQ(fake.requests()[0].path, ALERT_PATH);
    ASSERT_TRUE(waitForRequestsToEnd());
    EXPECT_EQ(boxesShown().size(), 1);
}

// Files that can't be read or written: the month's totals are never replaced by one record's figures, and
// an alert that can't be recorded still goes out only once in this run.
TEST_F(UsageTest, FilesThatCantBeReadOrWritten)
{
    FakeServer fake;
    useMakerServer(fake);
    fake.setFallback({.body = "ok"});
    // Too large to have been written by the program: read as nothing, never written over.
    const QByteArray huge = "2026-07\n5\ngpt-5|100|100|0\n" + QByteArray(2 * 1024 * 1024, '\n');
    writeUsageFile(huge);
    Globals::RecordAPIUsage(u"gpt-5"_s, 300'000, 1, 0, 10, u"1"_s);
    EXPECT_EQ(readFile(DataFolders::appDataFolder() + u"/usage"_s), huge);
    EXPECT_EQ(Globals::UsageLevelPublic, u"Low"_s);
    EXPECT_EQ(boxesShown().size(), 1); // that the record was lost, as the next test shows
    writeUsageFile("");

    // A folder where the alerts file should be: it can't be written.
    ASSERT_TRUE(QDir().mkpath(DataFolders::appDataFolder() + u"/usage-alerts"_s));
    Globals::RecordAPIUsage(u"gpt-5"_s, 60'000, 0, 0, 0, u"1"_s);
    Globals::RecordAPIUsage(u"gpt-5"_s, 1, 0, 0, 0, u"1"_s);
    ASSERT_TRUE(fake.waitForRequests(1));
    ASSERT_TRUE(waitForRequestsToEnd());
    Globals::RecordAPIUsage(u"gpt-5"_s, 1, 0, 0, 0, u"1"_s);
    drainEvents();
    EXPECT_EQ(fake.requests().size(), 1);
    // The warning, and once that the alerts file could not be written.
    const QStringList shown = boxesShown();
    ASSERT_EQ(shown.size(), 2);
    const QString failure = u"Orvane could not write \"%1\":\r"_s.arg(
        QDir::toNativeSeparators(DataFolders::appDataFolder() + u"/usage-alerts"_s));
    EXPECT_EQ(shown.filter(failure).size(), 1) << shown.join(u" | "_s).toStdString();
}

// A usage file there that can't be read is never written over, and the records it can't take are not lost
// without a word: the user is told once, as of a write that failed, and again only after one succeeded.
TEST_F(UsageTest, ARecordThatCantBeKeptIsToldOnce)
{
    const QString path = DataFolders::appDataFolder() + u"/usage"_s;
    const QString elsewhere = tempFolder() + u"/usage-elsewhere"_s;
    const auto told = [&path](const QString& reason) {
        return QStringList{u"Orvane could not write \"%1\":\r"_s.arg(QDir::toNativeSeparators(path)) + reason};
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        QString reason;
    };
    const Case cases[] = {
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(path)); }, u"it is a folder, not a file"_s},
        {"a link",
         [&] {
             ASSERT_TRUE(Files::writeAtomically(elsewhere, "2026-07\n5\n").isEmpty());
             ASSERT_TRUE(QFile::link(elsewhere, path));
         },
         u"it is a link, not a file"_s},
        {"too large", [] { writeUsageFile("2026-07\n5\n" + QByteArray(usage::MaxFileBytes, '\n')); },
         u"it is larger than 1048576 bytes, more than such a file ever holds"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const QFileInfo before(path);
        Globals::RecordAPIUsage(u"gpt-5"_s, 100, 1, 0, 10, u"1"_s);
        Globals::RecordAPIUsage(u"gpt-5"_s, 100, 1, 0, 10, u"1"_s);
        BackgroundWrites::settle();
        EXPECT_EQ(boxesShown(), told(c.reason));
        EXPECT_EQ(QFileInfo(path).lastModified(), before.lastModified());
        EXPECT_EQ(QFileInfo(path).size(), before.size());
        // Readable again: the next record is written, and a later fault is told anew.
        QFile::remove(path);
        QDir(path).removeRecursively();
        Globals::RecordAPIUsage(u"gpt-5"_s, 100, 1, 0, 10, u"1"_s);
        EXPECT_TRUE(usageFile().contains(u"gpt-5|100|1|0"_s)) << usageFile().toStdString();
        EXPECT_TRUE(boxesShown().isEmpty());
        QFile::remove(path);
    }
    QFile::remove(elsewhere);
}

// The indicator: the button's picture and help text by level, a file of another month started afresh, no
// file made where there was none, and the start-up check once.
TEST_F(UsageTest, Indicator)
{
    MainWin& main = MainWin::instance();
    const QString usagePath = DataFolders::appDataFolder() + u"/usage"_s;
    Globals::UpdateUsageIndicator();
    EXPECT_FALSE(QFile::exists(usagePath));
    EXPECT_EQ(Globals::UsageLevelPublic, u"Low"_s);
    EXPECT_TRUE(sameImage(main.UsageButton->icon(), Pictures::GraphLow()));
    EXPECT_EQ(main.UsageButton->toolTip(), u"Shared API usage: Low. Click for details."_s);

    Globals::APIKey = u"sk-mine"_s; // no alerts in the way
    writeUsageFile("2026-06\n5000000\ngpt-5|1|1|0\n");
    Globals::UpdateUsageIndicator();
    EXPECT_EQ(usageFile(), u"2026-07\n0\n"_s);
    EXPECT_EQ(Globals::UsageLevelPublic, u"Low"_s);

    writeUsageFile("2026-07\n300000\n");
    Globals::UpdateUsageIndicator();
    EXPECT_TRUE(sameImage(main.UsageButton->icon(), Pictures::GraphMid()));
    EXPECT_EQ(main.UsageButton->toolTip(), u"Shared API usage: Moderate. Click for details."_s);

    // The start-up check: only with the start-up step done and both network texts longer than 5.
    writeUsageFile("2026-07\n1000000\n");
    Globals::AppValidationDone = true;
    Globals::UpdateInfo = u"12345"_s;
    Globals::ServerDate = u"20260714"_s;
    Globals::TryStartupUsageCheck();
    EXPECT_FALSE(Globals::StartupUsageCheckDone);
    EXPECT_EQ(Globals::UsageLevelPublic, u"Moderate"_s);
    Globals::UpdateInfo = u"123456"_s;
    Globals::TryStartupUsageCheck();
    EXPECT_TRUE(Globals::StartupUsageCheckDone);
    EXPECT_TRUE(Globals::InitialNetworkRequestsDone);
    EXPECT_EQ(Globals::UsageLevelPublic, u"High"_s);
    writeUsageFile("2026-07\n0\n");
    Globals::TryStartupUsageCheck();
    EXPECT_EQ(Globals::UsageLevelPublic, u"High"_s);
}

// Records are kept in memory and written behind the window; quitting writes every one of them, whole.
TEST_F(UsageTest, EveryRecordIsOnDiskAfterQuit)
{
    const QString path = DataFolders::appDataFolder() + u"/usage"_s;
    BackgroundWrites::holdForTests(true);
    Globals::RecordAPIUsage(u"gpt-5"_s, 100, 20, 0, 70, u"1"_s);
    Globals::RecordAPIUsage(u"gpt-5.6-luna"_s, 10, 2, 0, 30, u"1"_s);
    Globals::RecordAPIUsage(u"gpt-5"_s, 1, 1, 0, 1, u"0"_s);
    EXPECT_FALSE(QFile::exists(path)); // not on the way to the answer
    QTimer::singleShot(0, [] { Menu::Dispatch(u"FileQuit"_s); });
    QApplication::exec();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "2026-07\n100\ngpt-5|101|21|0\ngpt-5.6-luna|10|2|0\n");
}

// The token estimate counts characters, however many bytes the charset's encoding takes for them.
TEST_F(UsageTest, TokenEstimateCountsCharacters)
{
    const struct {
        const char16_t* charset;
        const char16_t* text;
        qint64 tokens;
    } cases[] = {
        {u"Western", u"", 0},
        {u"Western", u"abcde", 2},
        {u"Western", u"日本語のテキスト", 2},
        {u"Western", u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600", 2},
        {u"Japanese", u"日本語", 3}, // six bytes in Shift JIS
        {u"Japanese", u"\U0001F600", 1},
        {u"Cyrillic", u"Привет", 6},
        {u"central european", u"Čeština", 7},
    };
    for (const auto& c : cases) {
        Globals::UserCharset = QString::fromUtf16(c.charset);
        EXPECT_EQ(Globals::EstimateTokenCount(QString::fromUtf16(c.text)), c.tokens)
            << QString::fromUtf16(c.charset).toStdString() << ": " << QString::fromUtf16(c.text).toStdString();
    }
}

// Image estimates: a TLS image without headers, and a plain download with and without a cost header.
TEST_F(UsageTest, ImageEstimates)
{
    Globals::APIKey.clear();
    Globals::RecordEstimatedImageUsage(QString(40, u'a'));
    EXPECT_EQ(usageFile(), u"2026-07\n11050\ngpt-image-2.5-flare|10|0|1\n"_s);

    Globals::GotServerUsage = true; // this answer's headers were recorded
    Globals::RecordEstimatedImageUsage(QString(40, u'a'));
    EXPECT_FALSE(Globals::GotServerUsage);
    EXPECT_EQ(usageFile(), u"2026-07\n11050\ngpt-image-2.5-flare|10|0|1\n"_s);

    Globals::LastResponseHeaders = u"HTTP/1.1 200 OK\r\nX-Orvane-Cost-MicroUSD: 0\r\n"_s;
    Ui::SetText(ImageGenerateWin::instance().ImagePrompt, QString(8, u'b')); // 2 tokens
    Globals::RecordImageGenerationUsage();
    EXPECT_TRUE(Globals::GotServerUsage);
    EXPECT_TRUE(Globals::LastResponseHeaders.isEmpty());
    EXPECT_EQ(usageFile(), u"2026-07\n22060\ngpt-image-2.5-flare|12|0|2\n"_s);

    Globals::GotServerUsage = false;
    Globals::LastResponseHeaders =
        u"X-Orvane-Model: img-x\nX-Orvane-Input-Tokens: 7\nX-Orvane-Cost-MicroUSD: 123\nX-Orvane-Shared-Key: 0\n"_s;
    Globals::RecordImageGenerationUsage();
    EXPECT_EQ(usageFile(), u"2026-07\n22060\ngpt-image-2.5-flare|12|0|2\nimg-x|7|0|1\n"_s);
}

// The usage window: filled from the file, one instance refilled, the tips, the funding page, Ctrl+W.
TEST_F(UsageTest, UsageWindow)
{
    writeUsageFile("2026-07\n1000000\ngpt-5.6-luna|52000|18000|0\ngpt-image-2.5-flare|120|0|3\n");
    MainWin& main = MainWin::instance();
    QTest::mouseClick(main.UsageButton, Qt::LeftButton);
    UsageWin* window = UsageWin::existing();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->usagelevellabel->text(), u"High"_s);
    EXPECT_TRUE(sameImage(QIcon(window->trafficlight->pixmap()), Pictures::indicatorred()));
    EXPECT_EQ(Ui::Text(window->usageDetails),
              u"gpt-5.6-luna: 52k in / 18k out\rImages: 3\r\rTotal tokens: 70k (52k input / 18k output)"_s);

    writeUsageFile("");
    QTest::mouseClick(main.UsageButton, Qt::LeftButton);
    EXPECT_EQ(UsageWin::existing(), window);
    EXPECT_EQ(window->usagelevellabel->text(), u"Low"_s);
    EXPECT_EQ(Ui::Text(window->usageDetails),
              u"No model usage yet.\rImages: 0\r\rTotal tokens: 0 (0 input / 0 output)"_s);

    QTest::mouseClick(window->PushButton1, Qt::LeftButton);
    EXPECT_EQ(takeMessages(), QStringList{u"Usage Tips:\r\r- Use low-cost models for simple subjects (GPT 5.6 Luna, "
                                          u"mini, nano etc.)\r- Start new conversations regularly instead of keeping "
                                          u"long ones"_s});
    {
        RecordingOpener opener;
        QTest::mouseClick(window->PushButton2, Qt::LeftButton);
        EXPECT_EQ(opener.opened, QStringList{ServiceEndpoints::fundingPage()});
    }
    EXPECT_TRUE(window->StaticText3->text().contains(ServiceEndpoints::fundingPage()));

    QTest::keyClick(window, Qt::Key_W);
    EXPECT_EQ(UsageWin::existing(), window);
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    drainEvents();
    EXPECT_EQ(UsageWin::existing(), nullptr);
}
