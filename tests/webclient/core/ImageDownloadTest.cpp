// The image download into a file of its own beside the two kept images, and the request it sends.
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
    QString incoming() const { return DataFolders::tempDataFolder() + u"/TemporaryImage.part"_s; }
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

// The download goes into its own file: the two kept images stay as they were whatever arrives, an image
// (whose owner decides whether it is one), a reply cut short, or a request dropped for a second one.
TEST_F(ImageDownloadTest, TheKeptImagesStayAsTheyWere)
{
    const QByteArray older = QByteArray("\x89PNG-old", 8) + "older image";
    const QByteArray latestBefore = QByteArray("\x89PNG-new", 8) + "latest image";
    const QByteArray header = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(Png.size()) + "\r\n\r\n";
    write(previous(), older);
    write(latest(), latestBefore);

    server.enqueue(
        RawServer::Reply{{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "3\r\n" + Png.first(3) + "\r\n",
                          QByteArray::number(Png.size() - 3, 16) + "\r\n" + Png.sliced(3) + "\r\n0\r\n\r\n"},
                         false});
    client.Get(server.url(u"/image/"_s));
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, 30000));
    EXPECT_EQ(received, incoming());
    EXPECT_EQ(readFile(incoming()), Png);
    EXPECT_EQ(cancelled, 0);

    // Cut short: nothing is left that could be taken for an image.
    server.enqueue(RawServer::Reply{{header + Png.first(5000)}});
    client.Get(server.url(u"/image/"_s));
    ASSERT_TRUE(waitUntil([&] { return cancelled == 1; }, 30000));
    EXPECT_FALSE(QFile::exists(incoming()));

    // Dropped for a second request: the second one's image alone is in the file.
    server.enqueue(RawServer::Reply{{header + Png.first(100)}, false});
    client.Get(server.url(u"/slow"_s));
    ASSERT_TRUE(waitUntil([&] { return client.FileSize() >= 100; }, 30000));
    server.enqueue(header + Png);
    received.clear();
    client.Get(server.url(u"/image/"_s));
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, 30000));
    EXPECT_EQ(readFile(incoming()), Png);
    EXPECT_EQ(cancelled, 1);

    EXPECT_EQ(readFile(latest()), latestBefore);
    EXPECT_EQ(readFile(previous()), older);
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
