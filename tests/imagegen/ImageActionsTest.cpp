#include "DesktopFakes.h"
#include "FakeKeychain.h"
#include "FakeServer.h"
#include "HostileServer.h"
#include "ImageTestSupport.h"
#include "TestCertificates.h"

#include "app/MainWin.h"
#include "platform/BackgroundWrites.h"
#include "imagegen/ImageGlobals.h"
#include "imagegen/PictureCanvas.h"
#include "platform/BackgroundWrites.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/ServiceEndpoints.h"
#include "settings/ApiKey.h"
#include "webclient/core/BasicHTTP.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// Generate against the maker's image proxy over TLS: the request on the wire, the image in the canvas and
// in the files, one image of the allowance spent.
TEST_F(ImageWindowTest, GenerateThroughTheMakersProxy)
{
    ScopedTrustedTestCa trust;
    FakeServer fake(FakeServer::Mode::Tls);
    const QString base = fake.url(u""_s, false);
    ServiceEndpoints::ScopedOverride endpoints(ServiceEndpoints::forHosts(base, base));
    Globals::ProxyImageGeneration = ServiceEndpoints::imageProxy();
    Globals::HttpsEnabled = true;
    Globals::CurrentTheme = u"Dark"_s;
    Globals::EnableSpeakResponse = u"False"_s;
    Globals::CurrentHiddenUserEmail = u"null"_s;
    Globals::UsageLevelPublic = u"Low"_s;
    setQuotaLine(u"#200503"_s);
    write(files().latest(), blue);
    fake.enqueue(ServicePaths::ImageProxy, {.headers = {{"Content-Type", "image/png"}}, .body = red});

    QTest::mouseClick(MainWin::instance().ImageGenerateButton, Qt::LeftButton);
    ImageGenerateWin& w = window();
    ASSERT_TRUE(w.isVisible());
    w.sizeMenu->setCurrentIndex(3);
    QTest::keyClicks(w.ImagePrompt, u"a \"red\" fox"_s);
    QTest::keyClick(w.ImagePrompt, Qt::Key_Return);
    ASSERT_TRUE(fake.waitForRequests(1));
    ASSERT_TRUE(waitUntil([] { return Globals::ImageGenMaxTokens == 4; }));

    const auto& request = fake.requests()[0];
    EXPECT_TRUE(request.encrypted);
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QByteArray(ServicePaths::ImageProxy));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(request.header("App-Client"), QByteArray("UB"));
    EXPECT_EQ(request.header("Prompt"), QByteArray("a \"red\" fox"));
    EXPECT_EQ(request.header("Size"), QByteArray("256x256"));
    EXPECT_EQ(request.body, QByteArray(R"({"prompt": "a \"red\" fox", "n": 1, "size": "256x256"})"));

    EXPECT_EQ(w.ImageCanvas->picture().size(), QSize(64, 32));
    EXPECT_EQ(readFile(files().latest()), red);
    EXPECT_EQ(readFile(files().previous()), blue);
    EXPECT_EQ(quotaLine(), u"#200403"_s);
    EXPECT_EQ(w.ImageGenTokens->text(), u"4"_s);
    EXPECT_TRUE(w.ImageGenerationStatus->text().isEmpty());
    EXPECT_TRUE(w.SaveImageButton->isEnabled());
}

// Which road Generate takes: the user's own endpoint with its own scheme whatever the probe found, the
// maker's proxy over TLS once the probe succeeded, else the plain-HTTP client.
TEST_F(ImageWindowTest, GenerateRoads)
{
    FakeServer fake;
    fake.enqueue("/own/images", {.body = red});
    fake.enqueue(ServicePaths::ImageProxy, {.headers = {{"Content-Type", "image/png"}}, .body = blue});
    Globals::APIKey = u"sk-123456"_s;
    Globals::ProxyImageGeneration = fake.url(QLatin1StringView(ServicePaths::ImageProxy));
    ImageGenerateWin& w = window();
    w.GenerateImageButton->setEnabled(true);

    Globals::UserDalleEndpoint = fake.url(u"/own/images"_s);
    Globals::HttpsEnabled = true;
    QTest::mouseClick(w.GenerateImageButton, Qt::LeftButton);
    ASSERT_TRUE(fake.waitForRequests(1));
    EXPECT_FALSE(fake.requests()[0].encrypted);
    // This machine: the key may travel in clear.
    EXPECT_EQ(fake.requests()[0].header("API-Key"), QByteArray("sk-123456"));
    ASSERT_TRUE(waitUntil([&] { return readFile(files().latest()) == red; }));

    Globals::UserDalleEndpoint.clear();
    Globals::HttpsEnabled = false;
    QTest::mouseClick(w.GenerateImageButton, Qt::LeftButton);
    // Without TLS the maker's proxy is reached through the program's own plain-HTTP client.
    EXPECT_TRUE(MainWin::instance().HTTPSock->isBusy());
    EXPECT_EQ(Globals::RequestType, RequestKind::Image);
    // The client's own progress follows the window's "Connecting...".
    EXPECT_EQ(w.ImageGenerationStatus->text(), u"Connecting To Server..."_s);
    EXPECT_FALSE(w.SaveImageButton->isEnabled());
    EXPECT_FALSE(w.RestorePreviousButton->isEnabled());
    // The download ends in the canvas; the image before it is the previous one now.
    ASSERT_TRUE(fake.waitForRequests(2));
    EXPECT_EQ(fake.requests()[1].path, QByteArray(ServicePaths::ImageProxy));
    ASSERT_TRUE(waitUntil([&] { return !MainWin::instance().HTTPSock->isBusy(); }));
    ASSERT_TRUE(picturesDecoded());
    EXPECT_EQ(readFile(files().latest()), blue);
    EXPECT_EQ(readFile(files().previous()), red);
    EXPECT_EQ(w.ImageCanvas->picture().size(), QSize(32, 32));
    EXPECT_TRUE(w.SaveImageButton->isEnabled());
    EXPECT_EQ(MainWin::instance().SendButton->text(), u"Send"_s);
    EXPECT_EQ(Globals::RequestType, RequestKind::None);
}

// The keyring is read once the main window is up: a Generate before it has answered waits for the key, on the
// TLS road and on the plain-HTTP one, so the image carries the key and spends nothing of the allowance.
TEST_F(ImageWindowTest, GenerateBeforeTheKeyringAnswersCarriesTheKey)
{
    ScopedTrustedTestCa trust;
    FakeServer fake(FakeServer::Mode::PlainAndTls);
    const QString base = fake.url(u""_s, false);
    ServiceEndpoints::ScopedOverride endpoints(ServiceEndpoints::forHosts(base, base));
    Globals::ProxyImageGeneration = ServiceEndpoints::imageProxy();
    keychain->entries.insert(u"apiKey"_s, u"sk-kept"_s);
    ImageGenerateWin& w = window();
    for (const bool tls : {true, false}) {
        SCOPED_TRACE(tls ? "TLS" : "plain HTTP");
        settings::apikey::load({}); // as the first read of the settings does: the keyring is asked later
        Globals::APIKey.clear();
        Globals::HttpsEnabled = tls;
        setQuotaLine(u"#200503"_s);
        Globals::ImageGenMaxTokens = 3;
        fake.enqueue(ServicePaths::ImageProxy, {.headers = {{"Content-Type", "image/png"}}, .body = red});
        const qsizetype before = fake.requests().size();
        ASSERT_FALSE(settings::apikey::isKnown());
        w.GenerateImageButton->setEnabled(true);
        QTest::mouseClick(w.GenerateImageButton, Qt::LeftButton);
        ASSERT_TRUE(fake.waitForRequests(before + 1));
        ASSERT_TRUE(waitUntil([&] { return readFile(files().latest()) == red; }));
        ASSERT_TRUE(waitUntil([] { return !MainWin::instance().HTTPSock->isBusy(); }));
        EXPECT_EQ(fake.requests().back().encrypted, tls);
        EXPECT_EQ(fake.requests().back().header("API-Key"), QByteArray("sk-kept"));
        EXPECT_EQ(Globals::ImageGenMaxTokens, 3);
        EXPECT_EQ(quotaLine(), u"#200503"_s);
        write(files().latest(), blue);
    }
}

// A redirect of the plain-HTTP download to anything but http:// is not followed and ends as a failed image:
// the status says so, the box appears, the image before is on view again and nothing is spent.
TEST_F(ImageWindowTest, ARefusedRedirectEndsTheImage)
{
    FakeServer fake;
    Globals::ProxyImageGeneration = fake.url(u"/orvane/image-proxy/"_s);
    Globals::HttpsEnabled = false;
    ImageGenerateWin& w = window();
    for (const QByteArray target : {"https://images.example/x.png", "file:///etc/passwd", "javascript:alert(1)"}) {
        SCOPED_TRACE(target.constData());
        setQuotaLine(u"#200503"_s);
        Globals::ImageGenMaxTokens = 5;
        write(files().latest(), red);
        QFile::remove(files().previous());
        fake.enqueue("/orvane/image-proxy/", {.status = 302, .headers = {{"Location", target}}});
        w.GenerateImageButton->setEnabled(true);
        QTest::mouseClick(w.GenerateImageButton, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !MainWin::instance().HTTPSock->isBusy(); }));
        ASSERT_TRUE(picturesDecoded());
        EXPECT_EQ(takeMessages(), QStringList{u"The image file could not be generated."_s});
        EXPECT_EQ(w.ImageGenerationStatus->text(), u"Image request failed: redirect refused"_s);
        EXPECT_EQ(Globals::GeneratedImage.size(), QSize(64, 32));
        EXPECT_EQ(w.ImageCanvas->picture().size(), QSize(64, 32));
        EXPECT_EQ(quotaLine(), u"#200503"_s);
        EXPECT_TRUE(w.GenerateImageButton->isEnabled());
        EXPECT_EQ(Globals::RequestType, RequestKind::None);
    }
    EXPECT_EQ(fake.requests().size(), 3);
}

// A reply that brings no image, on either road, leaves both stored images as they were, and the picture on
// show can still be saved and switched: a PNG signature over no picture, a picture over the size limits, a
// refused redirect, a failing status.
TEST_F(ImageWindowTest, AFailedImageKeepsBothStoredImages)
{
    FakeServer fake;
    const QByteArray noPicture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, 'g');
    const QString plainPath = u"/orvane/image-proxy/"_s;
    const QString ownPath = u"/own/images"_s;
    struct Row {
        const char* name;
        bool ownRoad;
        localservice::ScriptedReply reply;
    };
    const Row rows[] = {
        {"plain: no picture behind the signature", false, {.body = noPicture}},
        {"plain: over the size limits", false, {.body = pngClaiming({20000, 20000})}},
        {"plain: refused redirect", false, {.status = 302, .headers = {{"Location", "https://images.example/x"}}}},
        {"plain: 500", false, {.status = 500, .body = "broken"}},
        {"plain: 404", false, {.status = 404}},
        {"plain: 429", false, {.status = 429}},
        {"own: no picture behind the signature", true, {.body = noPicture}},
        {"own: 500", true, {.status = 500, .body = "broken"}},
    };
    Globals::ProxyImageGeneration = fake.url(plainPath);
    Globals::HttpsEnabled = false;
    ImageGenerateWin& w = window();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Globals::UserDalleEndpoint = row.ownRoad ? fake.url(ownPath) : QString();
        write(files().latest(), red);
        write(files().previous(), blue);
        Globals::CheckTempImageExists();
        ASSERT_TRUE(picturesDecoded());
        ASSERT_TRUE(w.SaveImageButton->isEnabled());
        fake.enqueue((row.ownRoad ? ownPath : plainPath).toUtf8(), row.reply);
        w.GenerateImageButton->setEnabled(true);
        QTest::mouseClick(w.GenerateImageButton, Qt::LeftButton);
        EXPECT_FALSE(w.SaveImageButton->isEnabled());
        ASSERT_TRUE(waitUntil([&] { return w.SaveImageButton->isEnabled(); }));
        ASSERT_TRUE(picturesDecoded());
        takeMessages();
        EXPECT_TRUE(w.RestorePreviousButton->isEnabled());
        EXPECT_EQ(Globals::GeneratedImage.size(), QSize(64, 32));
        EXPECT_EQ(readFile(files().latest()), red);
        EXPECT_EQ(readFile(files().previous()), blue);
        EXPECT_FALSE(QFileInfo::exists(files().incoming()));
    }
    Globals::UserDalleEndpoint.clear();
}

// An image server that drips a byte at a time ends at the client's deadline, said in words; meanwhile a
// second Generate says it waits, and once the first has ended Generate starts again.
TEST_F(ImageWindowTest, DrippingImageEndsAtTheDeadline)
{
    HostileServer server({.act = HostileServer::Act::Drip, .intervalMs = 20});
    Globals::ProxyImageGeneration = server.url(u"/orvane/image-proxy/"_s);
    BasicHTTP& client = *MainWin::instance().HTTPSock;
    client.DeadlineMs = 500;
    ImageGenerateWin& w = window();
    w.GenerateImageButton->setEnabled(true);

    QTest::mouseClick(w.GenerateImageButton, Qt::LeftButton);
    ASSERT_TRUE(client.isBusy());
    QTest::mouseClick(w.GenerateImageButton, Qt::LeftButton);
    EXPECT_EQ(w.ImageGenerationStatus->text(), u"Still waiting for the previous image..."_s);
    ASSERT_TRUE(waitUntil([&] { return !client.isBusy(); }));
    EXPECT_EQ(w.ImageGenerationStatus->text(), u"Image request failed: the image server took too long to respond."_s);
    // The waiting Generate sent nothing (on a busy machine the deadline may even pass before the server has
    // read the one request).
    EXPECT_LE(server.requests().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(files().latest()));
    EXPECT_FALSE(QFileInfo::exists(files().incoming()));

    QTest::mouseClick(w.GenerateImageButton, Qt::LeftButton);
    EXPECT_TRUE(client.isBusy());
    EXPECT_EQ(Globals::RequestType, RequestKind::Image);
    client.Stop();
}

// An image folder that is a link ("Temp Data/Previous", or "Temp Data" itself) is never written through,
// on either road: the image is refused with its message (once while the fault lasts), and nothing lands where
// the link points.
TEST_F(ImageWindowTest, ImageFoldersThatAreLinksAreNotWrittenThrough)
{
    FakeServer fake;
    Globals::ProxyImageGeneration = fake.url(u"/orvane/image-proxy/"_s);
    const QString outside = tempFolder() + u"/outside"_s;
    ASSERT_TRUE(QDir().mkpath(outside));
    for (const QString& linked : {files().previousFolder(), files().tempFolder}) {
        SCOPED_TRACE(linked.toStdString());
        ASSERT_TRUE(QDir(files().tempFolder).removeRecursively());
        write(files().latest(), red);
        ASSERT_TRUE(QDir(linked).removeRecursively());
        ASSERT_TRUE(QFile::link(outside, linked));
        Globals::ImageStoreFailureTold = false; // as after an image stored well

        Globals::ParseImage(blue); // the picture is stored after it is shown
        ASSERT_TRUE(waitUntil([this] { return !messages.isEmpty(); }));
        EXPECT_EQ(takeMessages(), QStringList{u"The image file could not be created."_s});

        fake.enqueue("/orvane/image-proxy/", {.headers = {{"Content-Type", "image/png"}}, .body = blue});
        window().GenerateImageButton->setEnabled(true);
        const qint64 shownBefore = Globals::GeneratedImage.cacheKey();
        QTest::mouseClick(window().GenerateImageButton, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            return !MainWin::instance().HTTPSock->isBusy() && Globals::GeneratedImage.cacheKey() != shownBefore;
        }));
        BackgroundWrites::settle();
        drainEvents();
        EXPECT_TRUE(takeMessages().isEmpty()); // told already

        EXPECT_TRUE(QDir(outside).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        ASSERT_TRUE(QFile::remove(linked));
    }
}

// Save Image copies the file the window shows (the previous one after Restore, the other one when it has
// gone) under the chosen name with ".png" added; cancelling saves nothing; without an image, no dialog; a copy
// that can't be made is told.
TEST_F(ImageWindowTest, SaveImage)
{
    write(files().latest(), red);
    write(files().previous(), blue);
    const QString folder = tempFolder() + u"/out"_s;
    QDir().mkpath(folder);
    FileDialogAnswers dialogs;
    ImageGenerateWin& w = window();
    ASSERT_TRUE(picturesDecoded());
    // The copy is made behind the window.
    const auto save = [&w] {
        QTest::mouseClick(w.SaveImageButton, Qt::LeftButton);
        BackgroundWrites::settle();
        drainEvents();
    };

    dialogs.answers = {folder + u"/pic"_s};
    save();
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].kind, FileDialogs::Request::Save);
    EXPECT_EQ(dialogs.asked[0].defaultName, u"Filename"_s);
    EXPECT_EQ(dialogs.asked[0].filter, u"PNG Files (*.png);;All Files (*)"_s);
    EXPECT_EQ(readFile(folder + u"/pic.png"_s), red);
    EXPECT_EQ(Files::typeCode(folder + u"/pic.png"_s), QByteArray("PNG "));

    QTest::mouseClick(w.RestorePreviousButton, Qt::LeftButton);
    ASSERT_TRUE(picturesDecoded());
    ASSERT_FALSE(Globals::LatestImageDisplayed);
    dialogs.answers = {folder + u"/prev.PNG"_s};
    save();
    EXPECT_EQ(readFile(folder + u"/prev.PNG"_s), blue);

    ASSERT_TRUE(QFile::remove(files().previous()));
    dialogs.answers = {folder + u"/fallback"_s};
    save();
    EXPECT_EQ(readFile(folder + u"/fallback.png"_s), red);

    dialogs.answers = {QString()};
    save();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{u"fallback.png"_s, u"pic.png"_s, u"prev.PNG"_s}));
    EXPECT_TRUE(messages.isEmpty());

    // A name taken by a folder can't be written over.
    ASSERT_TRUE(QDir().mkpath(folder + u"/taken.png"_s));
    dialogs.answers = {folder + u"/taken"_s};
    save();
    EXPECT_EQ(takeMessages(), QStringList{u"Error\r\rCouldn't save the generated image."_s});

    ASSERT_TRUE(QFile::remove(files().latest()));
    dialogs.asked.clear();
    save();
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_EQ(takeMessages(), QStringList{u"Error\r\rCouldn't find the generated image."_s});
}

// The window opens without waiting for a store still on the writer: it shows the image that store leaves.
TEST_F(ImageWindowTest, OpeningWaitsForNoStore)
{
    write(files().latest(), red);
    auto release = std::make_shared<std::atomic<bool>>(false);
    const imagegen::ImageFiles stored = files();
    BackgroundWrites::run({stored.latest(), stored.previous()}, [release, stored, this] {
        for (int waited = 0; waited < 120'000 && !release->load(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return imagegen::storeNewImage(stored, blue);
    });
    ImageGenerateWin& w = window();
    EXPECT_TRUE(BackgroundWrites::pending(stored.latest()));
    release->store(true);
    ASSERT_TRUE(picturesDecoded());
    EXPECT_TRUE(Globals::LatestImageDisplayed);
    EXPECT_EQ(w.ImageCanvas->picture().size(), QSize(32, 32));
    EXPECT_TRUE(w.SaveImageButton->isEnabled());
}

// Restore Previous switches between the two stored images, falling back to the one that is there.
TEST_F(ImageWindowTest, RestorePrevious)
{
    struct Case {
        const char* name;
        QByteArray latest;
        QByteArray previous;
        QList<bool> latestShownAfterEachPress; // pressed three times
    };
    const Case cases[] = {
        {"both", red, blue, {false, true, false}},
        {"only the latest", red, {}, {true, true, true}},
        {"latest emptied by a download", QByteArray(), blue, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(files().latest());
        QFile::remove(files().previous());
        write(files().latest(), c.latest);
        if (!c.previous.isEmpty())
            write(files().previous(), c.previous);
        Globals::CheckTempImageExists();
        ASSERT_TRUE(picturesDecoded());
        ImageGenerateWin& w = window();
        for (const bool latestShown : c.latestShownAfterEachPress) {
            QTest::mouseClick(w.RestorePreviousButton, Qt::LeftButton);
            ASSERT_TRUE(picturesDecoded());
            EXPECT_EQ(Globals::LatestImageDisplayed, latestShown);
            EXPECT_EQ(w.ImageCanvas->picture().size(), latestShown ? QSize(64, 32) : QSize(32, 32));
        }
        // Presses made before the first picture arrives each switch on from the one before.
        const bool shownBefore = Globals::LatestImageDisplayed;
        for (int press = 0; press < 3; ++press)
            QTest::mouseClick(w.RestorePreviousButton, Qt::LeftButton);
        ASSERT_TRUE(picturesDecoded());
        const bool switches = c.latestShownAfterEachPress[0] != c.latestShownAfterEachPress[1];
        EXPECT_EQ(Globals::LatestImageDisplayed, switches ? !shownBefore : shownBefore);
    }
    // Nothing stored: nothing happens.
    QFile::remove(files().latest());
    QFile::remove(files().previous());
    Globals::GeneratedImage = {};
    QTest::mouseClick(window().RestorePreviousButton, Qt::LeftButton);
    ASSERT_TRUE(picturesDecoded());
    EXPECT_TRUE(Globals::GeneratedImage.isNull());
}

// Restore Previous and Save Image's fallback decode the stored picture behind the window, after the writer
// is done with the two files (a flush can take seconds): the press returns before either, the picture then
// shown is the one the store left, and a window closed meanwhile is left alone.
TEST_F(ImageWindowTest, RestoreAndSaveDecodeBehindTheWindow)
{
    write(files().latest(), red);
    write(files().previous(), blue);
    ImageGenerateWin& w = window();
    ASSERT_TRUE(picturesDecoded());
    ASSERT_TRUE(Globals::LatestImageDisplayed);

    // A store of a new image held on the writer, as a slow flush would hold it.
    const QByteArray green = pngOf({16, 48}, Qt::green);
    auto release = std::make_shared<std::atomic<bool>>(false);
    const imagegen::ImageFiles stored = files();
    BackgroundWrites::run({stored.latest(), stored.previous()}, [release, stored, green] {
        for (int waited = 0; waited < 120'000 && !release->load(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return imagegen::storeNewImage(stored, green);
    });
    QTest::mouseClick(w.RestorePreviousButton, Qt::LeftButton);
    EXPECT_TRUE(BackgroundWrites::pending(stored.latest())); // the press did not wait for the writer
    EXPECT_TRUE(Globals::LatestImageDisplayed);
    EXPECT_EQ(w.ImageCanvas->picture().size(), QSize(64, 32));
    release->store(true);
    ASSERT_TRUE(picturesDecoded());
    // The store moved red to "Previous": that is the other image now.
    EXPECT_FALSE(Globals::LatestImageDisplayed);
    EXPECT_EQ(w.ImageCanvas->picture().size(), QSize(64, 32));
    EXPECT_EQ(Globals::GeneratedImage.pixelColor(0, 0), QColor(Qt::red));

    // Save Image, nothing decoded on show, while a store is held: the press waits for neither; the copy is of
    // the image on show once the store is done, and the picture follows once decoded.
    const QByteArray yellow = pngOf({48, 16}, Qt::yellow);
    release->store(false);
    BackgroundWrites::run({stored.latest(), stored.previous()}, [release, stored, yellow] {
        for (int waited = 0; waited < 120'000 && !release->load(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return imagegen::storeNewImage(stored, yellow);
    });
    const QString folder = tempFolder() + u"/out"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    FileDialogAnswers dialogs;
    dialogs.answers = {folder + u"/pic"_s};
    Globals::GeneratedImage = {};
    QTest::mouseClick(w.SaveImageButton, Qt::LeftButton);
    EXPECT_TRUE(BackgroundWrites::pending(stored.latest()));
    EXPECT_FALSE(QFileInfo::exists(folder + u"/pic.png"_s));
    EXPECT_TRUE(Globals::GeneratedImage.isNull());
    release->store(true);
    ASSERT_TRUE(picturesDecoded());
    BackgroundWrites::settle();
    // The window shows the previous image: after the store, that is green.
    EXPECT_EQ(readFile(folder + u"/pic.png"_s), green);
    EXPECT_EQ(Globals::GeneratedImage.size(), QSize(16, 48));

    // Closed while its picture is decoded: neither the closed window nor a new one is touched.
    QTest::mouseClick(w.RestorePreviousButton, Qt::LeftButton);
    w.close();
    ASSERT_TRUE(picturesDecoded());
    EXPECT_EQ(ImageGenerateWin::existing(), nullptr);
    EXPECT_FALSE(Globals::LatestImageDisplayed);
    EXPECT_TRUE(messages.isEmpty());
}
