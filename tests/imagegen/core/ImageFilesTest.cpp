#include "OrvaneTest.h"

#include "imagegen/core/ImageFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray pngOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class ImageFilesTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        files.tempFolder = tempFolder() + u"/Temp Data"_s;
        QDir().mkpath(files.tempFolder);
    }

    imagegen::ImageFiles files;
    const QByteArray red = pngOf({4, 4}, Qt::red);
    const QByteArray blue = pngOf({4, 4}, Qt::blue);
    const QByteArray green = pngOf({4, 4}, Qt::green);
};

} // namespace

// Only the exact 8-byte signature makes a PNG.
TEST(ImageCheck, PngSignature)
{
    EXPECT_TRUE(imagegen::isPng(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    EXPECT_TRUE(imagegen::isPng(QByteArray("\x89PNG\r\n\x1a\nrest", 12)));
    EXPECT_FALSE(imagegen::isPng(QByteArray("\x89png\r\n\x1a\n", 8)));
    EXPECT_FALSE(imagegen::isPng(QByteArray("\x89PNG", 4)));
    EXPECT_FALSE(imagegen::isPng("Error"));
    EXPECT_FALSE(imagegen::isPng({}));
}

// A picture fitted into the canvas: scaled by the smaller ratio, the fraction dropped, centred; nothing for
// an area or a picture without size.
TEST(ImageCheck, FitRect)
{
    struct Case {
        const char* name;
        QSize area;
        QSize picture;
        QRect rect;
    };
    const Case cases[] = {
        {"reduced", {205, 205}, {512, 512}, {0, 0, 205, 205}},
        {"enlarged", {205, 205}, {32, 32}, {0, 0, 205, 205}},
        {"wide", {205, 205}, {256, 128}, {0, 51, 205, 102}},
        {"wide area", {300, 205}, {256, 256}, {47, 0, 205, 205}},
        {"no area", {0, 205}, {256, 256}, {}},
        {"negative area", {-5, -5}, {256, 256}, {}},
        {"no picture", {205, 205}, {0, 10}, {}},
        {"too thin to show", {205, 1}, {1000, 1}, {0, 0, 205, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect r = imagegen::fitRect(c.area, c.picture);
        if (c.rect.isEmpty())
            EXPECT_TRUE(r.isEmpty());
        else
            EXPECT_EQ(r, c.rect);
    }
}

// A new image becomes the latest; the latest before it moves into "Previous", replacing the older one.
TEST_F(ImageFilesTest, NewImageKeepsThePreviousOne)
{
    ASSERT_TRUE(imagegen::storeNewImage(files, red).isEmpty());
    EXPECT_EQ(readFile(files.latest()), red);
    EXPECT_TRUE(QFileInfo(files.previousFolder()).isDir());
    EXPECT_FALSE(QFile::exists(files.previous()));

    ASSERT_TRUE(imagegen::storeNewImage(files, blue).isEmpty());
    ASSERT_TRUE(imagegen::storeNewImage(files, green).isEmpty());
    EXPECT_EQ(readFile(files.latest()), green);
    EXPECT_EQ(readFile(files.previous()), blue);
    // No scratch file is left behind.
    EXPECT_EQ(QDir(files.tempFolder).entryList(QDir::Files), QStringList{u"TemporaryImage.png"_s});
}

// A latest file that is too short or no PNG is dropped: the previous image stays.
TEST_F(ImageFilesTest, ALatestFileThatIsNoImageIsDropped)
{
    for (const QByteArray& junk : {QByteArray("12345"), QByteArray("<html>error</html>")}) {
        SCOPED_TRACE(junk.constData());
        write(files.previous(), red);
        write(files.latest(), junk);
        ASSERT_TRUE(imagegen::storeNewImage(files, blue).isEmpty());
        EXPECT_EQ(readFile(files.latest()), blue);
        EXPECT_EQ(readFile(files.previous()), red);
    }
}

// When "Previous" can't take the latest image, nothing moves: both stored images stay as they were.
TEST_F(ImageFilesTest, AFailedMoveLosesNothing)
{
    write(files.latest(), blue);
    // A folder where the previous image would go: the move fails whoever runs the test.
    write(files.previous() + u"/blocker"_s, red);
    EXPECT_FALSE(imagegen::storeNewImage(files, green).isEmpty());
    EXPECT_EQ(readFile(files.latest()), blue);
    EXPECT_EQ(readFile(files.previous() + u"/blocker"_s), red);
    EXPECT_EQ(QDir(files.tempFolder).entryList(QDir::Files), QStringList{u"TemporaryImage.png"_s});
}

// The saved name gets ".png" unless it already ends in it, in any case.
TEST(ImageCheck, SavedName)
{
    EXPECT_EQ(imagegen::savedImagePath(u"/x/pic"_s), u"/x/pic.png"_s);
    EXPECT_EQ(imagegen::savedImagePath(u"/x/pic.PNG"_s), u"/x/pic.PNG"_s);
    EXPECT_EQ(imagegen::savedImagePath(u"/x/pic.png.txt"_s), u"/x/pic.png.txt.png"_s);
    EXPECT_EQ(imagegen::savedImagePath(u"/x/TemporaryImage.png"_s), u"/x/TemporaryImage.png"_s);
}

// A save writes the target and nothing else in its folder; one that fails makes nothing.
TEST_F(ImageFilesTest, SaveTouchesOnlyTheTarget)
{
    write(files.latest(), red);
    const QString folder = tempFolder() + u"/chosen"_s;
    write(folder + u"/TemporaryImage.png"_s, "the user's own file");
    write(folder + u"/pic.png"_s, "old picture");

    ASSERT_TRUE(imagegen::saveImageCopy(files.latest(), folder + u"/pic.png"_s).isEmpty());
    EXPECT_EQ(readFile(folder + u"/pic.png"_s), red);
    EXPECT_EQ(readFile(folder + u"/TemporaryImage.png"_s), QByteArray("the user's own file"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    // Saving into the folder of the stored images leaves the source whole.
    ASSERT_TRUE(imagegen::saveImageCopy(files.latest(), files.latest()).isEmpty());
    EXPECT_EQ(readFile(files.latest()), red);

    // A folder that isn't there: an error, and nothing is made.
    EXPECT_FALSE(imagegen::saveImageCopy(files.latest(), folder + u"/missing/pic.png"_s).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + u"/missing"_s));
}
