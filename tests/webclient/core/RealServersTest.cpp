// The client against web servers written by others, each started here on a loopback port of its own:
// nginx (kept connections; lengths and chunked bodies; redirects), Python's http.server (CGI, ended by the
// close) and busybox httpd (CGI, ended by the close). The image must arrive byte for byte.
#include "OrvaneTest.h"

#include "state/Globals.h"
#include "webclient/core/BasicHTTP.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool accepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    file.setPermissions(executable ? readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther : readable);
}

// One PNG of about a megabyte, the same every run.
QByteArray bigPng()
{
    QImage image(600, 600, QImage::Format_RGB32);
    QRandomGenerator random(17);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A server process serving `root`, stopped when this goes.
class ServerProcess {
public:
    ServerProcess(const QString& program, const QStringList& arguments, const QString& workDir, quint16 port)
        : m_port(port)
    {
        m_process.setWorkingDirectory(workDir);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(qEnvironmentVariable("ORVANE_SERVER_LOG", QProcess::nullDevice()));
        m_process.start(program, arguments);
    }
    ~ServerProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool ready()
    {
        return m_process.waitForStarted(10000) &&
               waitUntil([this] { return m_process.state() == QProcess::Running && accepts(m_port); }, 20000);
    }
    QString url(const QString& path) const { return u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(path); }

private:
    QProcess m_process;
    quint16 m_port;
};

class RealServersTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        ASSERT_TRUE(m_root.isValid());
        // Run as root, the servers serve as an unprivileged user: the folder must be theirs to read.
        QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        static const QByteArray png = bigPng();
        image = png;
        ASSERT_GT(image.size(), 1000000);
        writeFile(m_root.filePath(u"www/cat.png"_s), image);
        QObject::connect(&client, &BasicHTTP::FileReceived, [this](const QString&, const QString& file, bool) {
            result = u"file"_s;
            body = readFile(file);
        });
        QObject::connect(&client, &BasicHTTP::PageReceived, [this](const QString&, const QByteArray& content, bool) {
            result = u"page"_s;
            body = content;
        });
        QObject::connect(&client, &BasicHTTP::ProtocolError,
                         [this](int status, const HTTPHeaders&, const QString&, const QString&) {
                             result = u"status %1"_s.arg(status);
                         });
        QObject::connect(&client, &BasicHTTP::OperationError,
                         [this](const QString& message, bool) { result = message; });
        QObject::connect(&client, &BasicHTTP::TCPError, [this](int code) { result = u"tcp %1"_s.arg(code); });
    }

    // Runs one request of `kind` and waits for its end.
    QString fetch(RequestKind kind, const QString& url)
    {
        result.clear();
        body.clear();
        Globals::RequestType = kind;
        client.Get(url);
        EXPECT_TRUE(waitUntil([this] { return !result.isEmpty(); }, 60000)) << qPrintable(url);
        return result;
    }

    QString root(const QString& path) const { return m_root.filePath(path); }

    QByteArray image;
    BasicHTTP client;
    QString result;
    QByteArray body;

private:
    QTemporaryDir m_root;
};

} // namespace

TEST_F(RealServersTest, Nginx)
{
    const QString nginx = QStandardPaths::findExecutable(u"nginx"_s, {u"/usr/sbin"_s, u"/usr/bin"_s});
    ASSERT_FALSE(nginx.isEmpty()) << "nginx is missing: scripts/install-deps installs it";
    const quint16 port = freePort();
    writeFile(root(u"www/empty.txt"_s), {});
    writeFile(root(u"nginx.conf"_s),
              u"worker_processes 1;\n"
              "error_log logs/error.log;\n"
              "pid logs/nginx.pid;\n"
              "events { worker_connections 32; }\n"
              "http {\n"
              "  access_log off;\n"
              "  client_body_temp_path tmp/body; proxy_temp_path tmp/proxy;\n"
              "  fastcgi_temp_path tmp/fastcgi; uwsgi_temp_path tmp/uwsgi; scgi_temp_path tmp/scgi;\n"
              "  default_type application/octet-stream;\n"
              "  types { image/png png; }\n"
              "  server {\n"
              "    listen 127.0.0.1:%1;\n"
              "    root www;\n"
              "    error_page 405 =200 $uri;\n"
              "    location /chunked/ { alias www/; add_after_body /empty.txt; addition_types *; }\n"
              "    location /r1 { return 302 /r2; }\n"
              "    location /r2 { return 301 http://127.0.0.1:$server_port/cat.png; }\n"
              "    location /loop { return 302 http://127.0.0.1:$server_port/loop; }\n"
              "  }\n"
              "}\n"_s.arg(port)
                  .toUtf8());
    QDir().mkpath(root(u"logs"_s));
    QDir().mkpath(root(u"tmp"_s));
    ServerProcess server(nginx, {u"-p"_s, root(QString()), u"-c"_s, u"nginx.conf"_s, u"-g"_s, u"daemon off;"_s},
                         root(QString()), port);
    ASSERT_TRUE(server.ready());

    // The image request itself (a POST nginx answers with the file), by length and chunked, on kept connections.
    for (const QString& path : {u"/cat.png"_s, u"/chunked/cat.png"_s}) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_EQ(fetch(RequestKind::Image, server.url(path)), u"file"_s);
        EXPECT_TRUE(body == image);
    }
    EXPECT_EQ(fetch(RequestKind::Get, server.url(u"/r1"_s)), u"page"_s);
    EXPECT_TRUE(body == image);
    EXPECT_EQ(fetch(RequestKind::Get, server.url(u"/loop"_s)), u"Too Many Redirects!"_s);
    EXPECT_EQ(fetch(RequestKind::Image, server.url(u"/missing.png"_s)), u"status 404"_s);
}

TEST_F(RealServersTest, PythonHttpServer)
{
    const quint16 port = freePort();
    writeFile(root(u"www/cgi-bin/cat.py"_s),
              "#!/usr/bin/env python3\n"
              "import os, sys\n"
              "sys.stdin.buffer.read(int(os.environ.get('CONTENT_LENGTH') or 0))\n"
              "data = open(os.path.join(os.path.dirname(__file__), '..', 'cat.png'), 'rb').read()\n"
              "sys.stdout.buffer.write(b'Content-Type: image/png\\r\\n\\r\\n' + data)\n",
              true);
    ServerProcess server(u"python3"_s,
                         {u"-m"_s, u"http.server"_s, u"--cgi"_s, u"--bind"_s, u"127.0.0.1"_s, QString::number(port)},
                         root(u"www"_s), port);
    ASSERT_TRUE(server.ready());
    EXPECT_EQ(fetch(RequestKind::Image, server.url(u"/cgi-bin/cat.py"_s)), u"file"_s);
    EXPECT_TRUE(body == image);
    EXPECT_EQ(fetch(RequestKind::Get, server.url(u"/cat.png"_s)), u"page"_s);
    EXPECT_TRUE(body == image);
    // A folder without its slash: a relative redirect with an empty body, followed.
    writeFile(root(u"www/dir/index.html"_s), "in the folder");
    EXPECT_EQ(fetch(RequestKind::Get, server.url(u"/dir"_s)), u"page"_s);
    EXPECT_EQ(body, "in the folder");
    EXPECT_EQ(fetch(RequestKind::Image, server.url(u"/cat.png"_s)), u"status 501"_s);
}

TEST_F(RealServersTest, BusyboxHttpd)
{
    const QString busybox = QStandardPaths::findExecutable(u"busybox"_s);
    ASSERT_FALSE(busybox.isEmpty()) << "busybox is missing: scripts/install-deps installs it";
    const quint16 port = freePort();
    writeFile(root(u"www/cgi-bin/cat"_s),
              "#!/bin/sh\n"
              "printf 'Content-Type: image/png\\r\\n\\r\\n'\n"
              "exec cat \"$(dirname \"$0\")/../cat.png\"\n",
              true);
    ServerProcess server(busybox, {u"httpd"_s, u"-f"_s, u"-p"_s, u"127.0.0.1:%1"_s.arg(port), u"-h"_s, root(u"www"_s)},
                         root(u"www"_s), port);
    ASSERT_TRUE(server.ready());
    EXPECT_EQ(fetch(RequestKind::Image, server.url(u"/cgi-bin/cat"_s)), u"file"_s);
    EXPECT_TRUE(body == image);
}
