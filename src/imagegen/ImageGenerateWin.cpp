#include "imagegen/ImageGenerateWin.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "platform/Paths.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

ImageGenerateWin::ImageGenerateWin() : Window<ImageGenerateWin>({297, 338})
{
    setObjectName(u"ImageGenerateWin"_s);
    setAnswersSharedCommands(true);
    setWindowTitle(u"Image Generation"_s);
    setCarriesMenuBar(true);

    ImageGenTokens = place(new QLabel(content()), u"ImageGenTokens"_s, {13, 9, 89, 15}, anchorsFrom("LT"));
    DummyCanvas = place(new QLabel(content()), u"DummyCanvas"_s, {13, 30, 271, 240}, anchorsFrom("LTRB"));
    ImageCanvas = place(new QLabel(content()), u"ImageCanvas"_s, {13, 30, 271, 240}, anchorsFrom("LTRB"));
    ImageCanvas->setAlignment(Qt::AlignCenter);
    ImageGenerationStatus =
        place(new QLabel(content()), u"ImageGenerationStatus"_s, {13, 280, 271, 15}, anchorsFrom("LRB"));
    GenerateImageButton = place(new QPushButton(u"Generate"_s, content()), u"GenerateImageButton"_s,
                                {194, 305, 90, 22}, anchorsFrom("RB"));
    TestImage = place(new QPushButton(u"Test"_s, content()), u"TestImage"_s, {13, 305, 60, 22}, anchorsFrom("LB"));
    TestImage->hide();
}

// Shows the stored image, when there is one.
void ImageGenerateWin::Event_Open()
{
    const QDir temp(Paths::preferencesFolder() + u"/OVX Data/Temp Data"_s);
    QImage image(temp.filePath(u"TemporaryImage.png"_s));
    if (image.isNull())
        return;
    Globals::GeneratedImage = image;
    ImageCanvas->setPixmap(QPixmap::fromImage(image).scaled(ImageCanvas->size(), Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation));
}

void ImageGenerateWin::Event_Close() { MainWin::instance().ImageGenerateButton->setChecked(false); }

bool ImageGenerateWin::Event_KeyDown(QKeyEvent* event)
{
    MainWin::instance().ImageGenerateButton->setChecked(false);
    if (event->matches(QKeySequence::Close)) {
        close();
        return true;
    }
    return false;
}
