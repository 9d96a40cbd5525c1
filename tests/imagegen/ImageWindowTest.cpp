#include "ImageTestSupport.h"
#include "WindowLooks.h"

#include "imagegen/ImageGlobals.h"
#include "imagegen/PictureCanvas.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

// A new window: everything where the form puts it, in its first state.
TEST_F(ImageWindowTest, FreshWindow)
{
    ImageGenerateWin& w = window();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), u"Image Generation"_s);
    EXPECT_TRUE(w.ImagePrompt->text().isEmpty());
    EXPECT_FALSE(w.ImagePrompt->isEnabled());
    EXPECT_FALSE(w.GenerateImageButton->isEnabled());
    EXPECT_FALSE(w.SaveImageButton->isEnabled());
    EXPECT_TRUE(w.RestorePreviousButton->isEnabled());
    EXPECT_EQ(w.ImageGenTokens->text(), u"0"_s);
    EXPECT_EQ(w.sizeMenu->currentText(), u"32x32"_s);
    EXPECT_EQ(w.sizeMenu->count(), 6);
    EXPECT_TRUE(w.TestImage->isHidden());
    EXPECT_TRUE(w.DummyCanvas->isHidden());
    EXPECT_EQ(w.DummyCanvas->geometry(), w.ImageCanvas->geometry());
    EXPECT_EQ(w.ImageCanvas->geometry(), QRect(43, 83, 205, 205));
    // Shown centred on the screen.
    QTest::mouseClick(MainWin::instance().ImageGenerateButton, Qt::LeftButton);
    ASSERT_TRUE(w.isVisible());
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_LE((w.frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

// The canvases grow with the window; the buttons keep their distance to the bottom.
TEST_F(ImageWindowTest, ResizeFitsTheImageAgain)
{
    write(files().latest(), red);
    ImageGenerateWin& w = window();
    ASSERT_TRUE(picturesDecoded());
    EXPECT_EQ(w.ImageCanvas->pictureRect(), QRect(0, 51, 205, 102));
    w.show();
    w.setContentSize({397, 438});
    EXPECT_EQ(w.ImageCanvas->geometry(), QRect(43, 83, 305, 305));
    EXPECT_EQ(w.DummyCanvas->geometry(), w.ImageCanvas->geometry());
    EXPECT_EQ(w.SaveImageButton->geometry().topLeft(), QPoint(13, 405));
    EXPECT_EQ(w.GenerateImageButton->geometry().topLeft(), QPoint(299, 28));
    EXPECT_EQ(w.ImageCanvas->pictureRect(), QRect(0, 76, 305, 152));
    w.setContentSize({64, 64});
    EXPECT_TRUE(w.ImageCanvas->pictureRect().isEmpty());
}

// Slovenian texts, exactly as the program has always stored them; English leaves the form alone.
TEST_F(ImageWindowTest, Slovenian)
{
    Globals::Language = u"slovenian"_s;
    ImageGenerateWin& w = window();
    EXPECT_EQ(w.windowTitle(), u"Ustvarjalec slik"_s);
    EXPECT_EQ(child<QLabel>(&w, "PromptLabel")->text(), u"Besedilni poziv:"_s);
    EXPECT_EQ(child<QLabel>(&w, "TokensRemainingLabel")->text(), u"Preostali klju\u00cbi:"_s);
    EXPECT_EQ(w.GenerateImageButton->text(), u"Ustvari"_s);
    EXPECT_EQ(w.SaveImageButton->text(), u"Shrani sliko "_s);
    EXPECT_EQ(w.RestorePreviousButton->text(), u"Restore Previous"_s);
}

// At the window's first size, in both languages, every text its labels show reads whole (the status line's
// longest messages on two lines), and nothing else lies over the status line.
TEST_F(ImageWindowTest, TextsReadWhole)
{
    const QStringList statuses = {
        u"Connecting..."_s,
        u"Connecting to server..."_s,
        u"Still waiting for the previous image..."_s,
        u"Waiting for response..."_s,
        u"Rendering image..."_s,
        u"The server did not return a valid PNG image."_s,
        u"Image request failed: the image server took too long to respond."_s,
        u"Image request failed: redirect refused"_s,
        u"Image request failed: 404"_s,
        u"TCP Error: -3162"_s,
        u"Error: Reply headers too large."_s,
        u"OpenAI API overloaded. Try again."_s,
        u"Server undergoing maintennance."_s,
        u"HTTPS Error: Try again soon."_s,
        u"Secure server error: -3162"_s,
    };
    for (const QString& language : {u"English"_s, u"Slovenian"_s}) {
        SCOPED_TRACE(language.toStdString());
        WindowRegistry::destroyAll();
        Globals::Language = language;
        ImageGenerateWin& w = window();
        for (QLabel* label : {w.PromptLabel, w.TokensRemainingLabel, w.StaticText1}) {
            SCOPED_TRACE(label->objectName().toStdString());
            EXPECT_TRUE(readsWhole(*label)) << label->text().toStdString();
        }
        for (const QString& count : {u"0"_s, u"24"_s}) {
            w.ImageGenTokens->setText(count);
            EXPECT_TRUE(readsWhole(*w.ImageGenTokens)) << count.toStdString();
        }
        for (const QString& status : statuses) {
            w.ImageGenerationStatus->setText(status);
            EXPECT_TRUE(readsWhole(*w.ImageGenerationStatus)) << status.toStdString();
        }
        EXPECT_EQ(overlapping(w, *w.ImageGenerationStatus), QStringList());
    }
}

// Ctrl+W (with or without Shift) closes; every key clears the main window's image button.
TEST_F(ImageWindowTest, Keys)
{
    QToolButton* button = MainWin::instance().ImageGenerateButton;
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    const Case cases[] = {
        {"W alone", Qt::NoModifier, false},
        {"Ctrl+W", Qt::ControlModifier, true},
        {"Ctrl+Shift+W", Qt::ControlModifier | Qt::ShiftModifier, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageGenerateWin* w = &window();
        w->show();
        button->setChecked(true);
        QTest::keyClick(w, Qt::Key_W, c.modifiers);
        drainEvents();
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(ImageGenerateWin::existing() == nullptr, c.closes);
    }
}

// Opening the window from the main window: the count shown or hidden, Generate and the prompt by the
// allowance (an empty prompt included).
TEST_F(ImageWindowTest, Preparation)
{
    struct Case {
        const char* name;
        QString line;
        QString key;
        QString endpoint;
        QString promptBefore;
        bool countShown;
        bool enabled;
        QString promptAfter;
    };
    const Case cases[] = {
        {"images left", u"#200503"_s, {}, {}, u"a fox"_s, true, true, u"a fox"_s},
        {"old notice cleared", u"#200503"_s, {}, {}, u"NO TOKENS remaining"_s, true, true, {}},
        {"none left", u"#200003"_s, {}, {}, u"a fox"_s, true, false, u"No tokens remaining"_s},
        {"own key", u"#200003"_s, u"sk-1"_s, {}, u"No tokens remaining"_s, false, true, {}},
        {"own endpoint", u"#200003"_s, {}, u"https://img.example/"_s, {}, false, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setQuotaLine(c.line);
        Globals::APIKey = c.key;
        Globals::UserDalleEndpoint = c.endpoint;
        ImageGenerateWin& w = window();
        w.ImagePrompt->setText(c.promptBefore);
        QTest::mouseClick(MainWin::instance().ImageGenerateButton, Qt::LeftButton);
        EXPECT_EQ(w.ImageGenTokens->isVisibleTo(&w), c.countShown);
        EXPECT_EQ(child<QLabel>(&w, "TokensRemainingLabel")->isVisibleTo(&w), c.countShown);
        if (c.countShown) {
            EXPECT_EQ(w.ImageGenTokens->text(), QString::number(Globals::ImageGenMaxTokens));
        }
        EXPECT_EQ(w.GenerateImageButton->isEnabled(), c.enabled);
        EXPECT_EQ(w.ImagePrompt->isEnabled(), c.enabled);
        EXPECT_EQ(w.ImagePrompt->text(), c.promptAfter);
    }
}

// Typing then deleting disables Generate while images are left; an own key keeps it on.
TEST_F(ImageWindowTest, PromptRule)
{
    setQuotaLine(u"#200503"_s);
    Globals::InitialiseImageGenWin();
    ImageGenerateWin& w = window();
    EXPECT_TRUE(w.GenerateImageButton->isEnabled());
    QTest::keyClicks(w.ImagePrompt, u"x"_s);
    EXPECT_TRUE(w.GenerateImageButton->isEnabled());
    QTest::keyClick(w.ImagePrompt, Qt::Key_Backspace);
    EXPECT_FALSE(w.GenerateImageButton->isEnabled());
    Globals::APIKey = u"sk-123456"_s;
    QTest::keyClicks(w.ImagePrompt, u"y"_s);
    QTest::keyClick(w.ImagePrompt, Qt::Key_Backspace);
    EXPECT_TRUE(w.GenerateImageButton->isEnabled());
}

// Each opening from the main window decodes the stored picture once (the largest takes seconds), also when the
// keyring answers only after the window opened; closing the window lets its picture go, so the next opening
// never holds two full-size pictures.
TEST_F(ImageWindowTest, EachOpeningDecodesTheStoredPictureOnce)
{
    write(files().latest(), red);
    write(files().previous(), blue);
    for (const bool keyKnown : {true, false, true}) {
        SCOPED_TRACE(keyKnown ? "the key known" : "the keyring answering later");
        if (!keyKnown)
            settings::apikey::load({}); // as the first read of the settings does: the keyring is asked later
        const qint64 before = PngImage::decodesAsked();
        QTest::mouseClick(MainWin::instance().ImageGenerateButton, Qt::LeftButton);
        if (!keyKnown) {
            settings::apikey::readNow();
            ASSERT_TRUE(waitUntil([] { return settings::apikey::isKnown(); }));
        }
        ASSERT_TRUE(picturesDecoded());
        EXPECT_EQ(PngImage::decodesAsked() - before, 1);
        ImageGenerateWin* w = ImageGenerateWin::existing();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ImageCanvas->picture().size(), QSize(64, 32));
        EXPECT_TRUE(w->SaveImageButton->isEnabled());

        const QImage shown = Globals::GeneratedImage;
        ASSERT_FALSE(shown.isNull());
        w->close();
        EXPECT_TRUE(Globals::GeneratedImage.isNull());
        EXPECT_TRUE(shown.isDetached()) << "the closed window's picture is still held";
    }
}
