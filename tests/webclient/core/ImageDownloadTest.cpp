// The image download into "TemporaryImage.png": the file, the previous image, and the request it sends.
#include "OrvaneTest.h"
#include "RawServer.h"

#include "settings/core/DataFolders.h"
#include "state/Globals.h"
#include "webclient/core/BasicHTTP.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray Png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("\r\n\r\n0\r\n\r\n") + QByteArray(70000, 'p');

class ImageDownloadTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        Globals::RequestType = RequestKind::Image;
        QObject::connect(&client, &BasicHTTP::FileReceived,
                         [this](const QString&, const QString& file, bool) { received = file; });
        QObject::connect(&client, &BasicHTTP::Cancelled, [this] { ++cancelled; });
    }

    QString latest() const { return DataFolders::tempDataFolder() + u"/TemporaryImage.png"_s; }
    QString previous() const { return DataFolders::tempDataFolder() + u"/Previous/TemporaryImage.png"_s; }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    BasicHTTP client;
    RawServer server;
    QString received;
    int cancelled = 0;
};

} // namespace

// Only an image becomes the previous image; a page, a stub or nothing leaves the previous one alone.
TEST_F(ImageDownloadTest, OnlyAnImageBecomesThePreviousOne)
{
    const QByteArray older = QByteArray("\x89PNG-old", 8) + "older image";
    struct Row {
        const char* name;
        QByteArray leftOver; // the latest file before the download; empty for none
        QByteArray previousAfter;
    };
    const Row rows[] = {
        {"an image", Png, Png},
        {"a stub", "\x89PNG", older},
        {"an error page", "<html>Bad Gateway</html>", older},
        {"nothing", {}, older},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write(previous(), older);
        QFile::remove(latest());
        if (!row.leftOver.isEmpty())
            write(latest(), row.leftOver);
        server.enqueue(
            RawServer::Reply{{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "3\r\n" + Png.first(3) + "\r\n",
                              QByteArray::number(Png.size() - 3, 16) + "\r\n" + Png.sliced(3) + "\r\n0\r\n\r\n"},
                             false});
        received.clear();
        client.Get(server.url(u"/image/"_s));
        ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, 30000));
        EXPECT_EQ(received, latest());
        EXPECT_EQ(readFile(latest()), Png);
        EXPECT_EQ(readFile(previous()), row.previousAfter);
    }
    EXPECT_EQ(cancelled, 0);
}

// A second request while one runs drops the first, with its partial file, and promotes nothing.
TEST_F(ImageDownloadTest, ASecondRequestDropsThePartialFirst)
{
    const QByteArray older = QByteArray("\x89PNG-old", 8) + "older image";
    write(previous(), older);
    server.enqueue(RawServer::Reply{
        {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(Png.size()) + "\r\n\r\n" + Png.first(100)}, false});
    client.Get(server.url(u"/slow"_s));
    ASSERT_TRUE(waitUntil([&] { return client.FileSize() >= 100; }, 30000));
    server.enqueue("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(Png.size()) + "\r\n\r\n" + Png);
    client.Get(server.url(u"/image/"_s));
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, 30000));
    EXPECT_EQ(readFile(latest()), Png);
    EXPECT_EQ(readFile(previous()), older);
    EXPECT_EQ(cancelled, 0);
}

// A failed download leaves no file behind that the next one could take for an image.
TEST_F(ImageDownloadTest, AFailedDownloadLeavesNoFile)
{
    server.enqueue(RawServer::Reply{
        {"HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(Png.size()) + "\r\n\r\n" + Png.first(5000)}});
    client.Get(server.url(u"/image/"_s));
    ASSERT_TRUE(waitUntil([&] { return cancelled == 1; }, 30000));
    EXPECT_FALSE(QFile::exists(latest()));
}

// The request's shape follows the kind taken when it started, whatever the shared kind says by the time
// the connection is up.
TEST_F(ImageDownloadTest, TheKindIsTakenWhenTheRequestStarts)
{
    server.enqueue("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(Png.size()) + "\r\n\r\n" + Png);
    client.Get(server.url(u"/image/"_s));
    Globals::RequestType = RequestKind::Date;
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, 30000));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].startsWith("POST /image/ HTTP/1.1\r\nHost: 127.0.0.1:"));
    EXPECT_TRUE(server.requests[0].contains("\r\nNumber: 1\r\n"));
}
