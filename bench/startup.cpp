// Start-up side by side with a minimal Qt client (a main window with a plain-text transcript and a line edit,
// and a network access manager). Each run is a fresh process of this binary: one builds the main window as
// `main` does, the other the minimal window; runs alternate, in pairs. Each reports the time from just before
// its process was started to the first idle of its event loop after its window is exposed, and its resident
// memory 3 s after start. The program's start-up requests go to the local service, run here on loopback.
//
//     bench_startup [--pairs=N]      prints each run and the medians of the pair ratios
#include "app/App.h"
#include "app/MainWin.h"
#include "localservice/HttpServer.h"
#include "localservice/StandInService.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Window.h"

#include "support/Interleaved.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int HoldMs = 3000;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long residentKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The reference: what a few lines of Qt give a chat client.
class MinimalClient : public QMainWindow {
public:
    MinimalClient()
    {
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        transcript = new QPlainTextEdit(central);
        transcript->setReadOnly(true);
        prompt = new QLineEdit(central);
        layout->addWidget(transcript);
        layout->addWidget(prompt);
        setCentralWidget(central);
        setWindowTitle(u"Minimal"_s);
        resize(276, 295);
        network = new QNetworkAccessManager(this);
    }
    QPlainTextEdit* transcript;
    QLineEdit* prompt;
    QNetworkAccessManager* network;
};

// A child run: builds its window, notes the first idle after the window is exposed, and reports at 3 s.
int runChild(bool orvane, qint64 startedNs, int argc, char** argv)
{
    QApplication application(argc, argv);
    double idleMs = -1;
    long idleKiB = 0;
    QWidget* window = nullptr;
    std::optional<App> app;
    std::unique_ptr<MinimalClient> minimal;
    if (orvane) {
        // As main does.
        QApplication::setApplicationName(u"Orvane"_s);
        Fonts::registerSubstitutions();
        app.emplace();
        window = &MainWin::instance();
        App::instance().Event_Open();
    } else {
        QApplication::setApplicationName(u"Minimal"_s);
        minimal = std::make_unique<MinimalClient>();
        minimal->show();
        window = minimal.get();
    }
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, window, [&] {
        if (idleMs < 0 && window->windowHandle() && window->windowHandle()->isExposed()) {
            idleMs = double(monotonicNs() - startedNs) / 1e6;
            idleKiB = residentKiB();
        }
    });
    const int left = std::max(0, HoldMs - int((monotonicNs() - startedNs) / 1'000'000));
    QTimer::singleShot(left, [] { QCoreApplication::quit(); });
    QApplication::exec();
    std::printf("idle_ms=%.3f rss_idle_kib=%ld rss_kib=%ld\n", idleMs, idleKiB, residentKiB());
    std::fflush(stdout);
    WindowRegistry::destroyAll();
    minimal.reset();
    app.reset();
    return idleMs < 0 ? 1 : 0;
}

struct ChildResult {
    double idleMs{-1};
    double rssIdleKiB{0};
    double rssKiB{0};
};

class Driver {
public:
    Driver() : m_service(localservice::ServiceSettings{}, [](const QString&) {}), m_server(m_service.handler()) {}

    bool start()
    {
        if (!m_root.isValid() || !m_server.listenOnLoopback(0))
            return false;
        for (const char* folder : {"config", "home", "data", "cache", "runtime"})
            QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(m_root.filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile services(m_root.filePath(u"config/orvane-services.conf"_s));
        if (!services.open(QIODevice::WriteOnly))
            return false;
        const QByteArray base = m_server.baseUrl().toUtf8();
        services.write("proxyHost=" + base + "\nwebHost=" + base + "\n");
        return true;
    }

    ChildResult run(const QString& self, bool orvane)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, m_root.filePath(u"home"_s));
        environment.insert(u"XDG_CONFIG_HOME"_s, m_root.filePath(u"config"_s));
        environment.insert(u"XDG_DATA_HOME"_s, m_root.filePath(u"data"_s));
        environment.insert(u"XDG_CACHE_HOME"_s, m_root.filePath(u"cache"_s));
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_root.filePath(u"runtime"_s));
        // Neither run reaches the user's session bus (nor their keyring); both find none the same way.
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + m_root.filePath(u"no-bus"_s));
        if (environment.value(u"DISPLAY"_s).isEmpty() && environment.value(u"WAYLAND_DISPLAY"_s).isEmpty() &&
            environment.value(u"QT_QPA_PLATFORM"_s).isEmpty())
            environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QEventLoop loop;
        QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        const qint64 started = monotonicNs();
        child.start(self, {orvane ? u"--child=orvane"_s : u"--child=minimal"_s, u"--t0=%1"_s.arg(started)});
        loop.exec(); // the local service answers the program's start-up requests meanwhile
        ChildResult result;
        for (const QByteArray& field : child.readAllStandardOutput().trimmed().split(' ')) {
            const QList<QByteArray> pair = field.split('=');
            if (pair.size() != 2)
                continue;
            if (pair[0] == "idle_ms")
                result.idleMs = pair[1].toDouble();
            else if (pair[0] == "rss_idle_kib")
                result.rssIdleKiB = pair[1].toDouble();
            else if (pair[0] == "rss_kib")
                result.rssKiB = pair[1].toDouble();
        }
        return result;
    }

private:
    QTemporaryDir m_root;
    localservice::StandInService m_service;
    localservice::HttpServer m_server;
};

int runDriver(int pairs, int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Driver driver;
    if (!driver.start()) {
        std::fprintf(stderr, "startup: the local service could not be started\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    // One pair first, not counted: font caches and the disk cache are warm for every counted run.
    driver.run(self, true);
    driver.run(self, false);
    bench::Pairs idle, rssIdle, rss;
    for (int i = 0; i < pairs; ++i) {
        ChildResult ours, reference;
        if (i % 2 == 0) {
            ours = driver.run(self, true);
            reference = driver.run(self, false);
        } else {
            reference = driver.run(self, false);
            ours = driver.run(self, true);
        }
        if (ours.idleMs < 0 || reference.idleMs < 0) {
            std::fprintf(stderr, "startup: a run never reached an idle loop with its window shown\n");
            return 1;
        }
        std::printf("pair %2d: start to idle %7.1f / %7.1f ms, memory at idle %6.0f / %6.0f KiB, at 3 s %6.0f / "
                    "%6.0f KiB\n",
                    i + 1, ours.idleMs, reference.idleMs, ours.rssIdleKiB, reference.rssIdleKiB, ours.rssKiB,
                    reference.rssKiB);
        idle.add(ours.idleMs, reference.idleMs);
        rssIdle.add(ours.rssIdleKiB, reference.rssIdleKiB);
        rss.add(ours.rssKiB, reference.rssKiB);
    }
    idle.print("start to first idle with the window shown", "ms");
    rssIdle.print("resident memory at that idle", "KiB");
    rss.print("resident memory 3 s after start", "KiB");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int pairs = 15;
    std::optional<bool> child;
    qint64 startedNs = 0;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--child=orvane")
            child = true;
        else if (arg == "--child=minimal")
            child = false;
        else if (arg.startsWith("--t0="))
            startedNs = arg.mid(5).toLongLong();
        else if (arg.startsWith("--pairs="))
            pairs = std::max(1, arg.mid(8).toInt());
    }
    if (child)
        return runChild(*child, startedNs, argc, argv);
    return runDriver(pairs, argc, argv);
}
