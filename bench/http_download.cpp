// A 100 MiB download from one nginx on loopback, by this program's HTTP client and by curl, runs alternating
// in pairs: curl's time is its own transfer time (`-w %{time_total}`), the client's from the request to the
// file received whole. The client should reach at least curl's throughput.
//
//     bench_http_download [--pairs=N]
#include "state/Globals.h"
#include "webclient/core/BasicHTTP.h"

#include "support/Interleaved.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Exactly 100 blocks of 1 MiB; each download counts only if its file has this size in bytes.
constexpr qint64 FileSize = 100LL * 1024 * 1024;

// Owns an nginx child serving one random file from a temporary root; start() picks the port and
// launches it, and the destructor stops the child whether or not it came up.
struct Nginx {
    QTemporaryDir root;
    QProcess process;
    quint16 port = 0;

    bool start()
    {
        const QString nginx = QStandardPaths::findExecutable(u"nginx"_s, {u"/usr/sbin"_s, u"/usr/bin"_s});
        if (nginx.isEmpty())
            return false;
        {
            // Port 0 lets the system choose a free port; the probe closes at the end of the block
            // so that nginx can bind the same port.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        // Run as root, nginx serves as an unprivileged user: the folder must be theirs to read.
        const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(root.path(), readable);
        QDir(root.path()).mkpath(u"www"_s);
        QDir(root.path()).mkpath(u"logs"_s);
        QDir(root.path()).mkpath(u"tmp"_s);
        QFile data(root.filePath(u"www/big.bin"_s));
        if (!data.open(QIODevice::WriteOnly))
            return false;
        // Each 1 MiB block is refilled with 262,144 values of 32 bits from a generator seeded with
        // 17, so every run serves the same bytes.
        QByteArray block(1 << 20, Qt::Uninitialized);
        QRandomGenerator random(17);
        for (qint64 written = 0; written < FileSize; written += block.size()) {
            random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            data.write(block);
        }
        data.close();
        data.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QFile conf(root.filePath(u"nginx.conf"_s));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        // Paths are relative to the prefix passed with -p, so logs, the pid file and every temp
        // folder stay inside the temporary root.
        conf.write(u"worker_processes 1; error_log logs/error.log; pid logs/nginx.pid;\n"
                   "events { worker_connections 16; }\n"
                   "http { access_log off; client_body_temp_path tmp/body; proxy_temp_path tmp/proxy;\n"
                   "  fastcgi_temp_path tmp/fastcgi; uwsgi_temp_path tmp/uwsgi; scgi_temp_path tmp/scgi;\n"
                   "  server { listen 127.0.0.1:%1; root www; } }\n"_s.arg(port)
                       .toUtf8());
        conf.close();
        // daemon off keeps nginx in the foreground, so the QProcess holds the server itself and
        // the destructor's terminate reaches it.
        process.start(nginx, {u"-p"_s, root.path(), u"-c"_s, u"nginx.conf"_s, u"-g"_s, u"daemon off;"_s});
        // Polls for a connection up to 100 times, each try waiting up to 100 ms and then sleeping
        // 100 ms: about 20 s before giving up.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(100))
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    ~Nginx()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
    QString url() const { return u"http://127.0.0.1:%1/big.bin"_s.arg(port); }
};

// Set in main once nginx has started; both timing functions read the URL through it, so neither
// may run before.
Nginx* server = nullptr;

// The client's time: from the request to the file received whole.
double clientSeconds(BasicHTTP& client, const QString& file)
{
    // Runs a local event loop until the client signals FileReceived or Cancelled; only
    // FileReceived marks success.
    QEventLoop loop;
    bool ok = false;
    const auto received = QObject::connect(&client, &BasicHTTP::FileReceived, &loop, [&] { ok = true, loop.quit(); });
    const auto cancelled = QObject::connect(&client, &BasicHTTP::Cancelled, &loop, [&] { loop.quit(); });
    Globals::RequestType = RequestKind::Get;
    QElapsedTimer clock;
    clock.start();
    client.Download(server->url(), file);
    loop.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    QObject::disconnect(received);
    QObject::disconnect(cancelled);
    // A cancelled download or a short file gives -1, which main treats as a failed run.
    return ok && QFileInfo(file).size() == FileSize ? seconds : -1;
}

// curl's own transfer time (`-w %{time_total}`): its process start is not counted against it.
double curlSeconds(const QString& file)
{
    QProcess curl;
    // -f makes an HTTP error a non-zero exit, and -w prints the transfer time in seconds on
    // standard output, such as 0.084 for 84 ms.
    curl.start(u"curl"_s, {u"-sf"_s, u"-o"_s, file, u"-w"_s, u"%{time_total}"_s, server->url()});
    if (!curl.waitForFinished(120000) || curl.exitCode() != 0 || QFileInfo(file).size() != FileSize)
        return -1;
    bool ok = false;
    const double seconds = QString::fromLatin1(curl.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Nginx nginx;
    if (!nginx.start()) {
        std::fprintf(stderr, "http_download: nginx could not be started\n");
        return 1;
    }
    server = &nginx;
    const int pairs = bench::pairsArgument(argc, argv, 9);
    QTemporaryDir target;
    const QString clientFile = target.filePath(u"client.bin"_s);
    const QString curlFile = target.filePath(u"curl.bin"_s);
    BasicHTTP client;
    // 200 MiB, twice the file, so the 100 MiB body is below the client's MaxBodySize.
    client.MaxBodySize = FileSize * 2;
    // One of each first, not counted: the file is in the page cache for every counted run.
    clientSeconds(client, clientFile);
    curlSeconds(curlFile);
    bench::Pairs times;
    for (int i = 0; i < pairs; ++i) {
        double ours = 0, reference = 0;
        // Even pairs run the client first and odd pairs curl first, so neither tool always goes
        // first.
        if (i % 2 == 0) {
            ours = clientSeconds(client, clientFile);
            reference = curlSeconds(curlFile);
        } else {
            reference = curlSeconds(curlFile);
            ours = clientSeconds(client, clientFile);
        }
        if (ours < 0 || reference < 0) {
            std::fprintf(stderr, "http_download: a download failed\n");
            return 1;
        }
        // Seconds become milliseconds to match the ms unit printed below.
        times.add(ours * 1000, reference * 1000);
    }
    times.print("100 MiB download, request to last byte", "ms", "curl");
    // Throughput in MiB/s is 100 over the median time in seconds: a median of 80 ms gives 100 /
    // 0.08 = 1,250 MiB/s.
    std::printf("throughput: %.2f of curl's (%.0f / %.0f MiB/s)\n", 1 / times.ratio(),
                100 / (bench::median(times.ours) / 1000), 100 / (bench::median(times.reference) / 1000));
    return 0;
}
