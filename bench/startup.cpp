// Start-up side by side with a minimal Qt client (a main window with a plain-text transcript and a line edit,
// and a network access manager, in a binary of its own: startup_minimal_client). Each run is a fresh process:
// this binary builds the main window as `main` does, the other the minimal window; runs alternate, in pairs.
// Each reports the time from just before its process was started to the first idle of its event loop with its
// window shown; the processor time it spent until its start-up settled (for the program: the first idle once
// its start-up chain is over: the notice file, the server date, the one-second settings step and the HTTPS
// check, as a user's machine runs them; for the minimal client: its first idle); and its resident memory then
// and 3 s after start. The program's start-up requests go to the local service, run here on loopback.
//
//     bench_startup [--pairs=N]      prints each run and the medians of the pair ratios
#include "app/App.h"
#include "app/MainWin.h"
#include "localservice/HttpServer.h"
#include "localservice/StandInService.h"
#include "platform/CoopThread.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Window.h"

#include "support/Interleaved.h"
#include "support/StartupProbe.h"

#include "state/Globals.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The program's run: builds the main window as main does and reports once its start-up chain has settled.
int runChild(qint64 startedNs, int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Orvane"_s);
    Fonts::registerSubstitutions();
    std::optional<App> app;
    app.emplace();
    MainWin& window = MainWin::instance();
    App::instance().Event_Open();
    bench::StartupProbe probe;
    probe.watch(&window, startedNs, [&window] {
        const bool httpsChecked = Globals::HttpsEnabled || Globals::HTTPSCheckRetries > 0;
        return Globals::AppValidationDone && Globals::InitialNetworkRequestsDone && httpsChecked &&
               !window.HTTPSThread->IsRunning();
    });
    QApplication::exec();
    const int result = probe.report();
    WindowRegistry::destroyAll();
    app.reset();
    return result;
}

struct ChildResult {
    double shownMs{-1};
    double settledMs{-1};
    double busyMs{-1};
    double rssSettledKiB{0};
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

    ChildResult run(const QString& program, const QStringList& arguments)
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
        const qint64 started = bench::monotonicNs();
        child.start(program, arguments + QStringList{u"--t0=%1"_s.arg(started)});
        loop.exec(); // the local service answers the program's start-up requests meanwhile
        ChildResult result;
        for (const QByteArray& field : child.readAllStandardOutput().trimmed().split(' ')) {
            const QList<QByteArray> pair = field.split('=');
            if (pair.size() != 2)
                continue;
            if (pair[0] == "shown_ms")
                result.shownMs = pair[1].toDouble();
            else if (pair[0] == "settled_ms")
                result.settledMs = pair[1].toDouble();
            else if (pair[0] == "busy_ms")
                result.busyMs = pair[1].toDouble();
            else if (pair[0] == "rss_settled_kib")
                result.rssSettledKiB = pair[1].toDouble();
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
    const QString minimal = QCoreApplication::applicationDirPath() + u"/minimal/startup_minimal_client"_s;
    if (!QFileInfo(minimal).isExecutable()) {
        std::fprintf(stderr, "startup: %s is missing\n", qPrintable(minimal));
        return 1;
    }
    const auto runOurs = [&] { return driver.run(self, {u"--child"_s}); };
    const auto runMinimal = [&] { return driver.run(minimal, {}); };
    // One pair first, not counted: font caches and the disk cache are warm for every counted run.
    runOurs();
    runMinimal();
    bench::Pairs shown, busy, rssSettled, rss;
    for (int i = 0; i < pairs; ++i) {
        ChildResult ours, reference;
        if (i % 2 == 0) {
            ours = runOurs();
            reference = runMinimal();
        } else {
            reference = runMinimal();
            ours = runOurs();
        }
        if (ours.settledMs < 0 || reference.settledMs < 0) {
            std::fprintf(stderr, "startup: a run never settled with its window shown\n");
            return 1;
        }
        std::printf("pair %2d: shown and idle %6.1f / %6.1f ms, processor until settled %6.1f / %6.1f ms (settled "
                    "at %6.1f ms), memory then %6.0f / %6.0f KiB, at 3 s %6.0f / %6.0f KiB\n",
                    i + 1, ours.shownMs, reference.shownMs, ours.busyMs, reference.busyMs, ours.settledMs,
                    ours.rssSettledKiB, reference.rssSettledKiB, ours.rssKiB, reference.rssKiB);
        shown.add(ours.shownMs, reference.shownMs);
        busy.add(ours.busyMs, reference.busyMs);
        rssSettled.add(ours.rssSettledKiB, reference.rssSettledKiB);
        rss.add(ours.rssKiB, reference.rssKiB);
    }
    shown.print("start to the first idle with the window shown", "ms");
    busy.print("processor time from start until start-up has settled", "ms");
    rssSettled.print("resident memory once start-up has settled", "KiB");
    rss.print("resident memory 3 s after start", "KiB");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--child")
            return runChild(bench::startedArgument(argc, argv), argc, argv);
    return runDriver(bench::pairsArgument(argc, argv, 15), argc, argv);
}
