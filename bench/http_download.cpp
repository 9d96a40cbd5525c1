// A 100 MB download from one nginx, by this program's HTTP client and by curl, in the same run: the client
// should reach at least 0.8 of curl's throughput. Both read the same file over kept connections on loopback.
#include "state/Globals.h"
#include "webclient/core/BasicHTTP.h"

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

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 FileSize = 100LL * 1024 * 1024;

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
        conf.write(u"worker_processes 1; error_log logs/error.log; pid logs/nginx.pid;\n"
                   "events { worker_connections 16; }\n"
                   "http { access_log off; client_body_temp_path tmp/body; proxy_temp_path tmp/proxy;\n"
                   "  fastcgi_temp_path tmp/fastcgi; uwsgi_temp_path tmp/uwsgi; scgi_temp_path tmp/scgi;\n"
                   "  server { listen 127.0.0.1:%1; root www; } }\n"_s.arg(port)
                       .toUtf8());
        conf.close();
        process.start(nginx, {u"-p"_s, root.path(), u"-c"_s, u"nginx.conf"_s, u"-g"_s, u"daemon off;"_s});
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

Nginx* server = nullptr;

void BM_BasicHTTP(benchmark::State& state)
{
    QTemporaryDir target;
    const QString file = target.filePath(u"big.bin"_s);
    BasicHTTP client;
    client.MaxBodySize = FileSize * 2;
    qint64 bytes = 0;
    for (auto _ : state) {
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&client, &BasicHTTP::FileReceived, &loop, [&] { ok = true, loop.quit(); });
        QObject::connect(&client, &BasicHTTP::Cancelled, &loop, [&] { loop.quit(); });
        Globals::RequestType = RequestKind::Get;
        client.Download(server->url(), file);
        loop.exec();
        if (!ok || QFileInfo(file).size() != FileSize) {
            state.SkipWithError("the download failed");
            break;
        }
        bytes += FileSize;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BasicHTTP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Curl(benchmark::State& state)
{
    QTemporaryDir target;
    qint64 bytes = 0;
    for (auto _ : state) {
        QProcess curl;
        curl.start(u"curl"_s, {u"-sf"_s, u"-o"_s, target.filePath(u"big.bin"_s), server->url()});
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0 ||
            QFileInfo(target.filePath(u"big.bin"_s)).size() != FileSize) {
            state.SkipWithError("curl failed");
            break;
        }
        bytes += FileSize;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
