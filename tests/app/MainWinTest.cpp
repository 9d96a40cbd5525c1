#include "DesktopFakes.h"
#include "QuietMainWin.h"
#include "OrvaneTest.h"

#include "platform/BackgroundWrites.h"
#include "app/App.h"
#include "state/Globals.h"
#include "app/MainWin.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "settings/SettingsGlobals.h"
#include "service/AboutWindow.h"
#include "platform/widgets/Controls.h"
#include "platform/Paths.h"
#include "platform/ServiceEndpoints.h"
#include "settings/PreferencesWindow.h"
#include "settings/SecretSettings.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

class MainWinTest : public OrvaneTest {
protected:
};

void hover(QWidget* widget, bool enter)
{
    if (enter) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
}

} // namespace

// The window opens at 430 x 403, centred on the screen, can't be made smaller than designed, and gives
// the prompt the keyboard.
TEST_F(MainWinTest, OpensCentredAtItsSize)
{
    MainWin& w = quietMainWin();
    EXPECT_EQ(w.contentSize(), QSize(430, 403));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w.pos(),
              QPoint(screen.x() + (screen.width() - w.width()) / 2, screen.y() + (screen.height() - w.height()) / 2));
    EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget() : w.focusWidget(), w.ChatPromptInput);

    w.setContentSize({200, 200});
    EXPECT_EQ(w.contentSize(), QSize(276, 295));
}

// The first open loads the settings once; a later main window in the same run doesn't load them again.
TEST_F(MainWinTest, FirstOpenLoadsTheSettingsOnce)
{
    quietMainWin();
    const QString prefs = prefsFolder() + u"/Orvane"_s;
    BackgroundWrites::settle(prefs); // written behind the window
    EXPECT_TRUE(QFile::exists(prefs));
    EXPECT_TRUE(App::instance().AppInitialised);
    EXPECT_FALSE(Globals::LoadingPreferences);
    EXPECT_EQ(Globals::Language, u"English"_s);
    EXPECT_EQ(Globals::TrimConversation, u"True"_s);

    WindowRegistry::destroyAll();
    ASSERT_TRUE(QFile::remove(prefs));
    quietMainWin();
    EXPECT_FALSE(QFile::exists(prefs));
}

// "Slovenian" in any case gives the Slovenian captions, exactly as written, and size 9 on the four
// buttons; every other value leaves the form's captions.
TEST_F(MainWinTest, LanguageCaptions)
{
    struct Case {
        const char* language;
        bool slovenian;
    };
    const Case cases[] = {{"Slovenian", true}, {"SLOVENIAN", true}, {"slovenian", true}, {"English", false},
                          {"english", false},  {"French", false},   {"", false}};
    App::instance().AppInitialised = true; // keep the settings file out of it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        WindowRegistry::destroyAll();
        Globals::Language = QString::fromLatin1(c.language);
        MainWin& w = quietMainWin();
        const QStringList captions{w.NewChatButton->text(),    w.Save->text(),
                                   w.SendButton->text(),       w.ConversationLabel->text(),
                                   w.SendMessageLabel->text(), w.PreferencesButton->text()};
        if (c.slovenian) {
            EXPECT_EQ(captions, (QStringList{u"Novi pogovor"_s, u"Shrani pogovor"_s, u"Po\u03c0lji"_s, u"Pogovor"_s,
                                             u"Po\u03c0lji sporo\u00cbilo"_s, u"Nastavitve"_s}));
        } else {
            EXPECT_EQ(captions, (QStringList{u"New Chat"_s, u"Save Chat"_s, u"Send"_s, u"Conversation:"_s,
                                             u"Send a Message:"_s, u"Settings"_s}));
        }
        for (QWidget* button : {static_cast<QWidget*>(w.NewChatButton), static_cast<QWidget*>(w.Save),
                                static_cast<QWidget*>(w.SendButton), static_cast<QWidget*>(w.PreferencesButton)})
            EXPECT_EQ(button->font().pixelSize(), c.slovenian ? 9 : 12);
    }
}

// Choosing Slovenian in the settings and saving gives the Slovenian captions the next time the settings
// open; English again keeps them until the next start.
TEST_F(MainWinTest, SlovenianChosenInTheSettings)
{
    MainWin& w = quietMainWin();
    w.StartupTimer_Action();
    PreferencesWindow& prefs = PreferencesWindow::instance();
    QTest::mouseClick(w.PreferencesButton, Qt::LeftButton);
    ASSERT_TRUE(prefs.isVisible());
    prefs.LangMenu->setCurrentText(u"Slovenian"_s);
    QTest::mouseClick(prefs.preferencesSave, Qt::LeftButton);
    EXPECT_EQ(Globals::Language, u"Slovenian"_s);

    QTest::mouseClick(w.PreferencesButton, Qt::LeftButton);
    EXPECT_EQ(w.SendButton->text(), u"Po\u03c0lji"_s);
    EXPECT_EQ(w.PreferencesButton->text(), u"Nastavitve"_s);

    PreferencesWindow::instance().LangMenu->setCurrentText(u"English"_s);
    QTest::mouseClick(PreferencesWindow::instance().preferencesSave, Qt::LeftButton);
    QTest::mouseClick(w.PreferencesButton, Qt::LeftButton);
    EXPECT_EQ(w.SendButton->text(), u"Po\u03c0lji"_s);
}

// Closing the main window ends the program, though another window is still open.
TEST_F(MainWinTest, ClosingQuits)
{
    MainWin& w = quietMainWin();
    AboutWindow::instance().show();
    QTimer::singleShot(0, &w, [&w] { w.close(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(WaitDeadlineMs);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// A plain click on Settings opens the window; a Command-click also reveals the temperature field.
TEST_F(MainWinTest, SettingsButtonAndCommandClick)
{
    MainWin& w = quietMainWin();
    Globals::AppValidationDone = true;
    PreferencesWindow& prefs = PreferencesWindow::instance();

    QTest::mouseClick(w.PreferencesButton, Qt::LeftButton);
    EXPECT_TRUE(prefs.isVisible());
    EXPECT_TRUE(prefs.TempValue->isHidden());
    prefs.hide();

    QTest::mouseClick(w.PreferencesButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(prefs.isVisible());
    EXPECT_FALSE(prefs.TempValue->isHidden());
}

// A Command-press on the image button reveals the test button even when released outside; the window
// opens only on a click.
TEST_F(MainWinTest, ImageButton)
{
    MainWin& w = quietMainWin();
    ImageGenerateWin& image = ImageGenerateWin::instance();
    ASSERT_TRUE(image.TestImage->isHidden());

    QTest::mousePress(w.ImageGenerateButton, Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseRelease(w.ImageGenerateButton, Qt::LeftButton, Qt::ControlModifier, QPoint(-10, -10));
    EXPECT_FALSE(image.TestImage->isHidden());
    EXPECT_FALSE(image.isVisible());

    // The window opens prepared: Generate by the allowance, the stored image drawn.
    ASSERT_TRUE(Globals::CreateAppDataDirectories());
    ASSERT_TRUE(Globals::CreateConfigFile());
    BackgroundWrites::settle();
    for (const int imagesLeft : {0, 3}) {
        SCOPED_TRACE(imagesLeft);
        image.hide();
        image.GenerateImageButton->setEnabled(false);
        ASSERT_TRUE(Globals::SetImageGenTokenCount(imagesLeft));
        w.ImageGenerateButton_Action();
        EXPECT_TRUE(image.isVisible());
        EXPECT_EQ(image.GenerateImageButton->isEnabled(), imagesLeft > 0);
        EXPECT_EQ(image.ImageGenTokens->text(), QString::number(imagesLeft));
    }
}

// The footer opens the hidden settings window on the press; the maker's name opens the maker's site.
TEST_F(MainWinTest, FooterAndMakerLink)
{
    RecordingOpener opener;
    MainWin& w = quietMainWin();
    QTest::mousePress(w.LowerCopyright, Qt::LeftButton);
    EXPECT_TRUE(SecretSettings::instance().isVisible());
    QTest::mouseRelease(w.LowerCopyright, Qt::LeftButton);

    QTest::mousePress(w.BrackwellLink, Qt::LeftButton);
    ASSERT_EQ(opener.opened.size(), 1);
    const QUrl site(opener.opened[0]);
    const QUrl notice(ServiceEndpoints::noticeFile());
    EXPECT_EQ(site.host(), notice.host());
    EXPECT_EQ(site.port(), notice.port());
    EXPECT_EQ(site.path(), u"/"_s);
}

// The lock's tooltip shows while the pointer is over it and TLS is on, and goes whenever the lock goes.
TEST_F(MainWinTest, LockTooltip)
{
    MainWin& w = quietMainWin();
    w.show();
    w.HttpsStatusIndicator->show();

    hover(w.HttpsStatusIndicator, true);
    EXPECT_TRUE(w.SecureTooltip->isHidden());

    Globals::HttpsEnabled = true;
    hover(w.HttpsStatusIndicator, true);
    EXPECT_FALSE(w.SecureTooltip->isHidden());
    EXPECT_FALSE(w.SecureTooltipText->isHidden());
    hover(w.HttpsStatusIndicator, false);
    EXPECT_TRUE(w.SecureTooltip->isHidden());
    EXPECT_TRUE(w.SecureTooltipText->isHidden());

    // A settings save turns TLS off and hides the lock while the pointer is still over it.
    hover(w.HttpsStatusIndicator, true);
    Globals::HttpsEnabled = false;
    w.HttpsStatusIndicator->hide();
    EXPECT_TRUE(w.SecureTooltip->isHidden());
    EXPECT_TRUE(w.SecureTooltipText->isHidden());
}
