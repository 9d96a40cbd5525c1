#include "FakeServer.h"
#include "ImageTestSupport.h"
#include "TestCertificates.h"

#include "app/App.h"
#include "imagegen/ImageGlobals.h"
#include "imagegen/PictureCanvas.h"
#include "platform/BackgroundWrites.h"
#include "platform/ServiceEndpoints.h"
#include "usage/UsageGlobals.h"
#include "webclient/core/BasicHTTP.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

// Replies that are no PNG are turned away: nothing is written, nothing spent, Generate is free again.
TEST_F(ImageWindowTest, NotAPng)
{
    setQuotaLine(u"#200503"_s);
    write(files().latest(), red);
    write(files().previous(), blue);
    Globals::ImageGenMaxTokens = 5;
    for (const QByteArray& body :
         {QByteArray("Error"), QByteArray("\x89PNG", 4), QByteArray("\x89png\r\n\x1a\nxx", 10)}) {
        SCOPED_TRACE(body.toHex().constData());
        Globals::RequestType = RequestKind::Image;
        Globals::ParseImage(body);
        EXPECT_EQ(window().ImageGenerationStatus->text(), u"The server did not return a valid PNG image."_s);
        EXPECT_EQ(Globals::RequestType, RequestKind::None);
        EXPECT_TRUE(window().GenerateImageButton->isEnabled());
        EXPECT_EQ(readFile(files().latest()), red);
        EXPECT_EQ(readFile(files().previous()), blue);
        EXPECT_EQ(quotaLine(), u"#200503"_s);
    }
}

// A PNG is stored, shown and counted; the latest before it becomes the previous image.
TEST_F(ImageWindowTest, APngIsStoredShownAndCounted)
{
    setQuotaLine(u"#200503"_s);
    write(files().latest(), blue);
    ImageGenerateWin& w = window();
    Globals::RequestType = RequestKind::Image;
    Globals::ParseImage(red);
    EXPECT_EQ(w.ImageGenerationStatus->text(), u"Rendering image..."_s);
    ASSERT_TRUE(picturesDecoded());
    EXPECT_EQ(readFile(files().latest()), red);
    EXPECT_EQ(readFile(files().previous()), blue);
    EXPECT_EQ(Files::creatorCode(files().latest()), QByteArray("ogle"));
    EXPECT_EQ(w.ImageCanvas->picture().size(), QSize(64, 32));
    EXPECT_EQ(w.ImageCanvas->pictureRect(), QRect(0, 51, 205, 102));
    EXPECT_TRUE(w.SaveImageButton->isEnabled());
    EXPECT_TRUE(Globals::LatestImageDisplayed);
    EXPECT_TRUE(w.ImageGenerationStatus->text().isEmpty());
    EXPECT_EQ(Globals::RequestType, RequestKind::Image);
    EXPECT_EQ(quotaLine(), u"#200403"_s);
    EXPECT_EQ(w.ImageGenTokens->text(), u"4"_s);
}

// Nothing is flushed to disk between the reply and the picture shown: the image files and the allowance line
// follow from the writer thread, in order.
TEST_F(ImageWindowTest, TheFilesFollowThePictureShown)
{
    setQuotaLine(u"#200503"_s);
    write(files().latest(), blue);
    const auto onDisk = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray configBefore = onDisk(DataFolders::configFile());
    BackgroundWrites::holdForTests(true);
    Globals::RequestType = RequestKind::Image;
    Globals::ParseImage(red);
    ASSERT_TRUE(picturesDecoded());
    EXPECT_EQ(window().ImageCanvas->picture().size(), QSize(64, 32));
    EXPECT_EQ(window().ImageGenTokens->text(), u"4"_s);
    EXPECT_EQ(onDisk(files().latest()), blue);
    EXPECT_EQ(onDisk(DataFolders::configFile()), configBefore);
    // The allowance goes first: no crash leaves a stored image that cost nothing.
    BackgroundWrites::settle(DataFolders::configFile());
    EXPECT_EQ(quotaLine(), u"#200403"_s);
    EXPECT_EQ(onDisk(files().latest()), blue);
    BackgroundWrites::holdForTests(false);
    EXPECT_EQ(readFile(files().latest()), red);
    EXPECT_EQ(readFile(files().previous()), blue);
    EXPECT_EQ(quotaLine(), u"#200403"_s);
}

// Ended by a signal (the session ending, a closed terminal, Ctrl+C) as by Quit: the image's files, its allowance
// line and its usage record, still behind the window when the signal comes, are on disk before the program ends.
TEST_F(ImageWindowTest, ASignalEndsTheProgramWithTheWritesFinished)
{
    setQuotaLine(u"#200503"_s);
    write(files().latest(), blue);
    const QString usageFile = usage::usageFilePath();
    const auto restore = qScopeGuard([] {
        App::instance().quitOnSignals(false);
        BackgroundWrites::holdForTests(false);
    });
    App::instance().quitOnSignals(true);
    BackgroundWrites::holdForTests(true);
    window().ImagePrompt->setText(u"a red box"_s);
    Globals::RequestType = RequestKind::Image;
    Globals::ParseImage(red);
    ASSERT_TRUE(picturesDecoded());
    ASSERT_EQ(window().ImageGenTokens->text(), u"4"_s);
    // Still behind the window (read without waiting for the writer, as readFile does).
    QFile config(DataFolders::configFile());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    ASSERT_TRUE(config.readAll().contains("\n#200503\n"));
    ASSERT_FALSE(QFile::exists(usageFile));

    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(WaitDeadlineMs);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // Nothing was let through by hand: the quit finished the writer's queue.
    EXPECT_EQ(quotaLine(), u"#200403"_s);
    EXPECT_EQ(readFile(files().latest()), red);
    EXPECT_TRUE(QString::fromUtf8(readFile(usageFile)).startsWith(u"2026-03\n"_s)) << readFile(usageFile).constData();
}

// The picture is shown from the reply while its files are written behind the window; when they can't be, the
// user is told and Save and Restore, which work from the files, go off.
TEST_F(ImageWindowTest, AnImageThatCantBeStoredIsShownAndSaid)
{
    setQuotaLine(u"#200503"_s);
    write(files().latest(), blue);
    QDir(files().previousFolder()).removeRecursively();
    write(files().previousFolder(), "a file where the folder goes");
    ImageGenerateWin& w = window();
    Globals::RequestType = RequestKind::Image;
    Globals::ParseImage(red);
    ASSERT_TRUE(picturesDecoded());
    EXPECT_EQ(w.ImageCanvas->picture().size(), QSize(64, 32));
    EXPECT_EQ(quotaLine(), u"#200403"_s);
    ASSERT_TRUE(waitUntil([this] { return !messages.isEmpty(); }));
    EXPECT_EQ(takeMessages(), QStringList{u"The image file could not be created."_s});
    EXPECT_FALSE(w.SaveImageButton->isEnabled());
    EXPECT_FALSE(w.RestorePreviousButton->isEnabled());
    EXPECT_EQ(readFile(files().latest()), blue);
}

// A signature over bytes that make no picture is no image: the box says so, nothing is stored or spent, and
// both kept images stay (one stored would later push the good one out of "Previous").
TEST_F(ImageWindowTest, APngThatDoesNotDecodeIsNoImage)
{
    const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"bare signature", signature},
        {"garbage after the signature", signature + QByteArray(300, 'g')},
        {"a 65535x65535 claim", pngClaiming({65535, 65535})},
        {"a 20000x20000 claim", pngClaiming({20000, 20000})},
    };
    {
        QByteArray claim = pngClaiming({65535, 65535});
        QBuffer buffer(&claim);
        ASSERT_EQ(QImageReader(&buffer, "png").size(), QSize(65535, 65535)) << "the claim's checksum is mended";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setQuotaLine(u"#200503"_s);
        write(files().latest(), red);
        write(files().previous(), blue);
        Globals::ImageGenMaxTokens = 5;
        Globals::RequestType = RequestKind::Image;
        window().GenerateImageButton->setEnabled(false);
        Globals::ParseImage(c.body);
        ASSERT_TRUE(picturesDecoded());
        EXPECT_EQ(takeMessages(), QStringList{u"The image file could not be generated."_s});
        EXPECT_EQ(readFile(files().latest()), red);
        EXPECT_EQ(readFile(files().previous()), blue);
        EXPECT_EQ(quotaLine(), u"#200503"_s);
        EXPECT_TRUE(window().ImageGenerationStatus->text().isEmpty());
        EXPECT_TRUE(window().GenerateImageButton->isEnabled());
        EXPECT_EQ(Globals::RequestType, RequestKind::None);
    }
}

// The edge cases of a stored reply: a PNG of 200 bytes or fewer (shown, but Save stays off), and an own key
// (nothing counted, the label left alone).
TEST_F(ImageWindowTest, StoredReplyEdges)
{
    const QByteArray tiny = pngOf({1, 1}, Qt::green, 0);
    ASSERT_LE(tiny.size(), 200);
    ASSERT_GT(red.size(), 200);
    struct Case {
        const char* name;
        QByteArray body;
        QString key;
        QStringList boxes;
        bool shown;
        bool saveEnabled;
        QString lineAfter;
    };
    const Case cases[] = {
        {"small picture", tiny, {}, {}, true, false, u"#200403"_s},
        {"own key", red, u"sk-123456"_s, {}, true, true, u"#200503"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setQuotaLine(u"#200503"_s);
        Globals::ImageGenMaxTokens = 5;
        Globals::APIKey = c.key;
        Globals::GeneratedImage = {};
        Globals::LatestImageDisplayed = false;
        ImageGenerateWin& w = window();
        w.SaveImageButton->setEnabled(false);
        w.ImageGenTokens->setText(u"label"_s);
        Globals::ParseImage(c.body);
        ASSERT_TRUE(picturesDecoded());
        EXPECT_EQ(takeMessages(), c.boxes);
        EXPECT_EQ(readFile(files().latest()), c.body);
        EXPECT_EQ(!Globals::GeneratedImage.isNull(), c.shown);
        EXPECT_EQ(w.SaveImageButton->isEnabled(), c.saveEnabled);
        EXPECT_EQ(Globals::LatestImageDisplayed, c.saveEnabled);
        EXPECT_EQ(quotaLine(), c.lineAfter);
        EXPECT_EQ(w.ImageGenTokens->text(), c.key.isEmpty() ? QString::number(4) : u"label"_s);
    }
}

// The allowance in the config file: writing limits the count, spending stops at zero and disables
// Generate and the prompt at the last image.
TEST_F(ImageWindowTest, Allowance)
{
    EXPECT_TRUE(Globals::SetImageGenTokenCount(30));
    EXPECT_EQ(quotaLine(), u"#202403"_s);
    EXPECT_TRUE(Globals::SetImageGenTokenCount(-2));
    EXPECT_EQ(quotaLine(), u"#200003"_s);
    EXPECT_EQ(Globals::ImageGenMaxTokens, 0);

    setQuotaLine(u"#200103"_s);
    Globals::ImageGenMaxTokens = 0;
    window().GenerateImageButton->setEnabled(true);
    window().ImagePrompt->setEnabled(true);
    Globals::UpdateImageGenTokens();
    EXPECT_EQ(quotaLine(), u"#200003"_s);
    EXPECT_FALSE(window().GenerateImageButton->isEnabled());
    EXPECT_FALSE(window().ImagePrompt->isEnabled());

    // At zero in memory and in the file, nothing is written and no control changes.
    const QByteArray before = readFile(DataFolders::configFile());
    window().GenerateImageButton->setEnabled(true);
    Globals::UpdateImageGenTokens();
    EXPECT_EQ(readFile(DataFolders::configFile()), before);
    EXPECT_TRUE(window().GenerateImageButton->isEnabled());

    // A config file of two lines is written back with four; the server date's month is the month.
    write(DataFolders::configFile(), "one\ntwo\n");
    Globals::ServerDate = u"20261102"_s;
    EXPECT_TRUE(Globals::SetImageGenTokenCount(7));
    EXPECT_EQ(readFile(DataFolders::configFile()), QByteArray("one\ntwo\n_p:\n#200711\n"));
}

// A spend whose write failed is told once and never written later over a newer one: only the writer writes
// the count, in turn, so the image spent after it is not refunded.
TEST_F(ImageWindowTest, AFailedAllowanceWriteRefundsNothing)
{
    setQuotaLine(u"#200503"_s);
    Globals::ImageGenMaxTokens = 5;
    {
        Files::ScopedFullDisk full;
        Globals::UpdateImageGenTokens();
        BackgroundWrites::settle(DataFolders::configFile());
    }
    EXPECT_EQ(quotaLine(), u"#200503"_s);
    Globals::UpdateImageGenTokens();
    drainEvents();
    EXPECT_EQ(quotaLine(), u"#200303"_s);
    EXPECT_EQ(takeMessages(), QStringList{u"Orvane could not write \"%1\":\rNo space left on device"_s.arg(
                                  QDir::toNativeSeparators(DataFolders::configFile()))});
}

// What the plain-HTTP client's download turns into: a file that is no image (a signature over bytes that
// make no picture included) is reported, both stored images stay and the latest is shown again; an image is
// stored as the latest, shown and counted, and one of the allowance is spent unless the user's own key paid
// for it (a key that stayed home because the road was not encrypted did not). The download's file goes
// either way.
TEST_F(ImageWindowTest, PlainHttpDownloadReceived)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        QString key;
        bool keyWithheld;
        QStringList boxes;
        QString status;
        bool accepted;
        QString lineAfter;
    };
    const QStringList notCreated{u"The image file could not be created."_s};
    const QStringList notGenerated{u"The image file could not be generated."_s};
    const Row rows[] = {
        {"short file", "\x89PNG", {}, false, notCreated, u"Rendering image..."_s, false, u"#200503"_s},
        {"error page", "<html>Bad Gateway</html>", {}, false, notGenerated, {}, false, u"#200503"_s},
        {"signature only", QByteArray("\x89PNG????garbage", 15), {}, false, notGenerated, {}, false, u"#200503"_s},
        {"a size claim far too large", pngClaiming({20000, 20000}), {}, false, notGenerated, {}, false, u"#200503"_s},
        {"image without a key", red, {}, false, {}, {}, true, u"#200403"_s},
        {"image with the user's key", red, u"sk-key"_s, false, {}, {}, true, u"#200503"_s},
        {"image whose key stayed home", red, u"sk-key"_s, true, {}, {}, true, u"#200403"_s},
    };
    const QByteArray stored = pngOf({16, 16}, Qt::green);
    MainWin& main = MainWin::instance();
    const QString usageFile = DataFolders::appDataFolder() + u"/usage"_s;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setQuotaLine(u"#200503"_s);
        Globals::ImageGenMaxTokens = 5;
        QFile::remove(usageFile);
        Globals::GotServerUsage = false;
        write(files().previous(), blue);
        write(files().latest(), stored);
        write(files().incoming(), row.bytes);
        Globals::APIKey = row.key;
        Globals::GeneratedImage = {};
        Globals::LatestImageDisplayed = false;
        main.HTTPSock->KeyWithheld = row.keyWithheld;
        main.HTTPSock->Kind = RequestKind::Image;
        Globals::RequestType = RequestKind::Image;
        main.SendButton->setText(u"Cancel"_s);

        main.HTTPSock_FileReceived(u"image/png"_s, files().incoming(), false);
        EXPECT_EQ(main.SendButton->text(), u"Send"_s);
        ASSERT_TRUE(picturesDecoded());

        EXPECT_EQ(takeMessages(), row.boxes);
        EXPECT_EQ(window().ImageGenerationStatus->text(), row.status);
        EXPECT_FALSE(QFile::exists(files().incoming()));
        EXPECT_EQ(readFile(files().latest()), row.accepted ? row.bytes : stored);
        EXPECT_EQ(readFile(files().previous()), row.accepted ? stored : blue);
        EXPECT_EQ(Globals::GeneratedImage.size(), row.accepted ? QSize(64, 32) : QSize(16, 16));
        EXPECT_TRUE(Globals::LatestImageDisplayed);
        EXPECT_TRUE(window().SaveImageButton->isEnabled());
        EXPECT_EQ(readFile(usageFile).endsWith("|0|1\n"), row.accepted);
        EXPECT_EQ(quotaLine(), row.lineAfter);
        EXPECT_EQ(Globals::RequestType, RequestKind::None);
    }
}
