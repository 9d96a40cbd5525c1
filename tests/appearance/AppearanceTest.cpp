#include "OrvaneTest.h"
#include "QuietMainWin.h"
#include "WindowLooks.h"

#include "app/App.h"
#include "app/MainWin.h"
#include "platform/widgets/Pictures.h"
#include "platform/widgets/Shape.h"
#include "appearance/AppearanceGlobals.h"
#include "conversations/ConversationWindow.h"
#include "conversations/Conversations.h"
#include "conversations/NewConversationDialog.h"
#include "imagegen/ImageGenerateWin.h"
#include "service/AboutWindow.h"
#include "service/ServerMessageWindow.h"
#include "service/UpdateWindow.h"
#include "settings/PreferencesWindow.h"
#include "settings/SecretSettings.h"
#include "state/Globals.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

class AppearanceTest : public OrvaneTest {
protected:
    // As the program does it: the saved theme, applied once the main window has read the preferences (the
    // windows that applying it creates apply the saved theme too).
    static void useTheme(const QString& name)
    {
        MainWin::instance();
        Globals::CurrentTheme = name;
        Globals::RefreshTheme(name);
    }
};

QColor colourOf(QWidget* window, const char* control, QPalette::ColorRole role)
{
    QWidget* found = child<QWidget>(window, control);
    return found ? found->palette().color(role) : QColor();
}

QColor text(QWidget* window, const char* control) { return colourOf(window, control, QPalette::WindowText); }
QColor fieldText(QWidget* window, const char* control) { return colourOf(window, control, QPalette::Text); }
QColor fieldBack(QWidget* window, const char* control) { return colourOf(window, control, QPalette::Base); }
// What the window's content area shows: its back colour with the flag on, else the standard fill.
QColor shownBack(OrvaneWindow& window)
{
    return window.hasBackColor() ? window.backColor() : OrvaneWindow::standardWindowFill();
}

QList<OrvaneWindow*> themedWindows()
{
    return {&MainWin::instance(),           &AboutWindow::instance(),      &PreferencesWindow::instance(),
            &SecretSettings::instance(),    &ImageGenerateWin::instance(), &Conversations::instance(),
            &ConversationWindow::instance()};
}

bool sameImage(const QPixmap& a, const QPixmap& b) { return a.toImage() == b.toImage(); }

// The themed windows but the main one (closing that one ends the program), each named by its accessor.
struct NamedWindow {
    const char* name;
    OrvaneWindow& (*open)();
    OrvaneWindow* (*existing)();
};
template <class W> NamedWindow named(const char* name)
{
    return {name, []() -> OrvaneWindow& { return W::instance(); }, []() -> OrvaneWindow* { return W::existing(); }};
}
const NamedWindow SECONDARY_WINDOWS[] = {
    named<AboutWindow>("AboutWindow"),
    named<PreferencesWindow>("PreferencesWindow"),
    named<SecretSettings>("SecretSettings"),
    named<ImageGenerateWin>("ImageGenerateWin"),
    named<Conversations>("Conversations"),
    named<ConversationWindow>("ConversationWindow"),
    named<NewConversationDialog>("NewConversationDialog"),
};

} // namespace

// Each theme on windows fresh from their forms: the logo, the windows' backgrounds and one control of each
// role, with the exact colours of the theme table.
TEST_F(AppearanceTest, EachThemeColoursTheWindows)
{
    const QColor black(0, 0, 0);
    const struct {
        QString theme;
        bool darkLogo;
        bool flag;
        QColor back; // of every themed window while the flag is on
        QColor fieldBack, fieldText, status, footer, link, title;
    } cases[] = {
        {u"Default"_s,
         false,
         false,
         {},
         QColor(255, 255, 255),
         black,
         black,
         QColor(153, 153, 153),
         QColor(0, 75, 255),
         black},
        {u"Dark"_s, true, true, black, QColor(22, 22, 22), QColor(47, 255, 140), QColor(210, 210, 210),
         QColor(210, 210, 210), QColor(47, 255, 140), QColor(255, 204, 51)},
        {u"Blue Steel"_s, false, true, QColor(153, 153, 204), QColor(212, 255, 246), black, black,
         QColor(104, 104, 104), QColor(0, 75, 255), black},
        // The footer is left alone: it keeps its layout grey.
        {u"Drawing Board"_s,
         false,
         false,
         {},
         QColor(255, 255, 225),
         black,
         black,
         QColor(140, 140, 140),
         QColor(0, 75, 255),
         black},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme.toStdString());
        WindowRegistry::destroyAll();
        Globals::ResetForTests(); // no theme applied before: every window fresh from its form
        useTheme(c.theme);

        MainWin& main = MainWin::instance();
        EXPECT_TRUE(
            sameImage(main.WindowLogo->pixmap(), c.darkLogo ? Pictures::OrvaneLogoDark() : Pictures::OrvaneLogo()));
        for (OrvaneWindow* window : themedWindows()) {
            SCOPED_TRACE(qPrintable(window->objectName()));
            EXPECT_EQ(window->hasBackColor(), c.flag);
            EXPECT_EQ(shownBack(*window), c.flag ? c.back : OrvaneWindow::standardWindowFill());
        }
        for (const char* field : {"ConversationField", "ChatPromptInput"}) {
            EXPECT_EQ(fieldBack(&main, field), c.fieldBack) << field;
            EXPECT_EQ(fieldText(&main, field), c.fieldText) << field;
        }
        PreferencesWindow& prefs = PreferencesWindow::instance();
        EXPECT_EQ(fieldBack(&prefs, "UserEmailInput"), c.fieldBack);
        EXPECT_EQ(fieldText(&prefs, "TempValue"), c.fieldText);
        EXPECT_EQ(fieldBack(&ConversationWindow::instance(), "ConversationField"), c.fieldBack);
        EXPECT_EQ(text(&main, "Status"), c.status);
        EXPECT_EQ(text(&main, "LowerCopyright"), c.footer);
        EXPECT_EQ(text(&main, "VersionLabel"), c.footer);
        EXPECT_EQ(text(&main, "BrackwellLink"), c.link);
        EXPECT_EQ(text(&AboutWindow::instance(), "TermsOfUseLink"), c.link);
        EXPECT_EQ(text(&main, "OrvaneTitle"), c.title);
        EXPECT_EQ(text(&AboutWindow::instance(), "Other"), c.title);
        // Status first, then title and label: the image window's status line ends in the title colour.
        EXPECT_EQ(text(&ImageGenerateWin::instance(), "ImageGenerationStatus"), c.title);
        // The canvas's frame as drawn, just inside its border: the field colour, nothing painted over it.
        ImageGenerateWin& image = ImageGenerateWin::instance();
        const QImage shown = image.content()->grab().toImage();
        const QPoint inside = image.CanvasBackground->geometry().topLeft() + QPoint(3, 3);
        EXPECT_EQ(shown.pixelColor(inside), c.fieldBack);
        // Not themed: buttons and other labels keep their layout colours.
        EXPECT_EQ(main.SendButton->palette().color(QPalette::ButtonText),
                  QApplication::palette().color(QPalette::ButtonText));
    }
}

// Cells a theme leaves unset keep what the theme before gave them; back colours survive with the flag off.
TEST_F(AppearanceTest, UnsetCellsKeepTheThemeBefore)
{
    useTheme(u"Dark"_s);
    useTheme(u"Drawing Board"_s);
    MainWin& main = MainWin::instance();
    ConversationWindow& conversation = ConversationWindow::instance();
    EXPECT_EQ(text(&main, "LowerCopyright"), QColor(210, 210, 210));
    EXPECT_EQ(fieldText(&conversation, "ConversationField"), QColor(47, 255, 140));
    EXPECT_EQ(fieldBack(&conversation, "ConversationField"), QColor(255, 255, 225));
    EXPECT_EQ(fieldText(&main, "ConversationField"), QColor(0, 0, 0));
    for (OrvaneWindow* window : themedWindows())
        EXPECT_FALSE(window->hasBackColor()) << qPrintable(window->objectName());

    useTheme(u"Dark"_s);
    useTheme(u"Default"_s);
    // The main window and the two conversation windows take the standard fill as their back colour; the
    // other four keep black, hidden while their flag is off.
    for (OrvaneWindow* window : themedWindows()) {
        SCOPED_TRACE(qPrintable(window->objectName()));
        const bool standard = window == &main || window == &Conversations::instance() || window == &conversation;
        EXPECT_EQ(window->backColor(), standard ? OrvaneWindow::standardWindowFill() : QColor(0, 0, 0));
        EXPECT_EQ(shownBack(*window), OrvaneWindow::standardWindowFill());
    }
    EXPECT_EQ(text(&main, "LowerCopyright"), QColor(153, 153, 153));
}

// A name that is none of the four themes changes nothing and creates no window.
TEST_F(AppearanceTest, UnknownNamesDoNothing)
{
    for (const QString& name : {u"Dark "_s, u""_s, u"Night"_s}) {
        Globals::RefreshTheme(name);
        EXPECT_TRUE(WindowRegistry::all().isEmpty()) << name.toStdString();
    }
    useTheme(u"dARK"_s);
    EXPECT_TRUE(MainWin::instance().hasBackColor());
}

// Start-up as the program does it: the application's open step applies the fonts and then the saved theme,
// each window getting them when it is first built.
TEST_F(AppearanceTest, StartupAppliesFontsAndTheSavedTheme)
{
    MainWin& main = MainWin::instance();
    Globals::CurrentTheme = u"Blue Steel"_s;
    App::instance().Event_Open();
    for (OrvaneWindow* window : WindowRegistry::all())
        EXPECT_TRUE(window == &main || window == PreferencesWindow::existing()) << qPrintable(window->objectName());

    const struct {
        QWidget* window;
        QStringList charcoal;
        QStringList system;
    } rows[] = {
        {&main,
         {u"OrvaneTitle"_s, u"BrackwellLink"_s, u"LowerCopyright"_s, u"VersionLabel"_s},
         {u"PreferencesButton"_s, u"NewChatButton"_s, u"Save"_s, u"SendButton"_s}},
        {&PreferencesWindow::instance(),
         {},
         {u"AiModelDescription"_s, u"preferencesCancel"_s, u"preferencesSave"_s, u"ThemeDescription"_s,
          u"TokensValue"_s, u"ContextTokensValue"_s, u"ProxyNote"_s, u"LangNote"_s}},
        {&AboutWindow::instance(),
         {u"AppTitle"_s, u"AboutVersionLabel"_s},
         {u"Copyright"_s, u"AboutPublisherLink"_s, u"AboutText"_s, u"Other"_s}},
        {&UpdateWindow::instance(), {}, {u"ChangeLogText"_s}},
        {&ServerMessageWindow::instance(), {}, {u"ServerMessageText"_s}},
        {&SecretSettings::instance(), {}, {u"SaveSecrets"_s, u"Cancel"_s}},
        {&ImageGenerateWin::instance(), {}, {u"GenerateImageButton"_s, u"ImageGenTokens"_s}},
    };
    for (const auto& row : rows) {
        for (const auto& [family, names] : {std::pair{u"Charcoal"_s, row.charcoal}, std::pair{u"System"_s, row.system}})
            for (const QString& name : names) {
                QWidget* control = row.window->findChild<QWidget*>(name);
                ASSERT_NE(control, nullptr) << name.toStdString();
                EXPECT_EQ(control->font().family(), family) << name.toStdString();
            }
    }
    // The layout's sizes stay; the prompt field is made 12.
    EXPECT_EQ(main.OrvaneTitle->font().pixelSize(), 16);
    EXPECT_EQ(main.ChatPromptInput->font().pixelSize(), 12);
    // The classic names resolve to a font that is installed.
    const QStringList installed = QFontDatabase::families();
    for (QWidget* control : {static_cast<QWidget*>(main.OrvaneTitle), static_cast<QWidget*>(main.SendButton)})
        EXPECT_TRUE(installed.contains(QFontInfo(control->font()).family())) << qPrintable(control->objectName());
    // Named, the windows the fonts reach stay hidden; the theme is in force on all seven, also on those built
    // only now.
    EXPECT_FALSE(UpdateWindow::instance().isVisible());
    EXPECT_FALSE(ServerMessageWindow::instance().isVisible());
    EXPECT_EQ(NewConversationDialog::existing(), nullptr);
    for (OrvaneWindow* window : themedWindows())
        EXPECT_EQ(shownBack(*window), QColor(153, 153, 204)) << qPrintable(window->objectName());
}

// The prompt field's size is made 12 only when it is something else; the buttons keep "System" when the
// Slovenian captions make them smaller.
TEST_F(AppearanceTest, PromptSizeAndSlovenianButtons)
{
    MainWin& main = MainWin::instance();
    for (int size : {9, 10, 14, 12}) {
        QFont font = main.ChatPromptInput->font();
        font.setPixelSize(size);
        main.ChatPromptInput->setFont(font);
        const QFont before = main.ChatPromptInput->font();
        Globals::SetDefaultFonts();
        EXPECT_EQ(main.ChatPromptInput->font().pixelSize(), 12) << size;
        if (size == 12) {
            EXPECT_TRUE(main.ChatPromptInput->font().isCopyOf(before));
        }
    }
    Globals::Language = u"Slovenian"_s;
    main.HandleLanguage();
    EXPECT_EQ(main.SendButton->font().pixelSize(), 9);
    EXPECT_EQ(main.SendButton->font().family(), u"System"_s);
}

// A window that was closed while the theme changed opens again exactly as one that stayed open through the
// change: in the theme now in force, not in its layout colours.
TEST_F(AppearanceTest, AWindowOpenedAgainShowsTheThemeNowInForce)
{
    const auto shownLooks = [](const NamedWindow& w) {
        w.open().show();
        drainEvents();
        return looks(w.open());
    };
    const auto restart = [] {
        WindowRegistry::destroyAll();
        Globals::ResetForTests();
        quietMainWin();
    };
    for (const QString& theme : {u"Dark"_s, u"Blue Steel"_s, u"Drawing Board"_s, u"Default"_s}) {
        SCOPED_TRACE(theme.toStdString());
        for (const NamedWindow& w : SECONDARY_WINDOWS) {
            SCOPED_TRACE(w.name);
            // Open through both themes.
            restart();
            Globals::RefreshTheme(u"Dark"_s);
            w.open().show();
            Globals::RefreshTheme(u"Blue Steel"_s);
            Globals::RefreshTheme(theme);
            const QStringList openAllAlong = shownLooks(w);

            // Closed while the theme changed, then opened again.
            restart();
            Globals::RefreshTheme(u"Dark"_s);
            w.open().show();
            Globals::RefreshTheme(u"Blue Steel"_s);
            w.open().close();
            drainEvents();
            ASSERT_EQ(w.existing(), nullptr);
            Globals::RefreshTheme(theme);
            EXPECT_EQ(shownLooks(w), openAllAlong);
        }
    }
}

// Every word a themed window shows on its own background can be read in every theme: the labels the theme
// table leaves alone take the theme's text colour where their layout colour would vanish (black on the dark
// theme's black), and their own colour again under a theme where it reads. The canvas's border likewise.
TEST_F(AppearanceTest, EveryLabelIsReadableInEveryTheme)
{
    const QColor layoutBlack(0, 0, 0);
    QStringList themedNames;
    for (const appearance::ThemedControl& themed : appearance::themedControls())
        themedNames.append(QString::fromLatin1(themed.control));
    for (const QString& theme : {u"Dark"_s, u"Default"_s, u"Dark"_s, u"Blue Steel"_s, u"Drawing Board"_s}) {
        SCOPED_TRACE(theme.toStdString());
        useTheme(theme);
        for (OrvaneWindow* window : themedWindows()) {
            SCOPED_TRACE(qPrintable(window->objectName()));
            for (QWidget* control : window->content()->findChildren<QWidget*>()) {
                if (!qobject_cast<QLabel*>(control) && !qobject_cast<QCheckBox*>(control) &&
                    !qobject_cast<QRadioButton*>(control) && !qobject_cast<QGroupBox*>(control))
                    continue;
                // The role table's own colours stay as the table gives them (links and footers read less well
                // on some backgrounds).
                if (themedNames.contains(control->objectName()))
                    continue;
                // The settings' pages lie on the tab panel's own light pane, which no theme colours.
                const auto* settings = qobject_cast<PreferencesWindow*>(window);
                if (settings && settings->PrefTabs->geometry().contains(
                                    control->mapTo(window->content(), control->rect().center())))
                    continue;
                const QColor words = control->palette().color(QPalette::WindowText);
                EXPECT_TRUE(appearance::readableOn(words, shownBack(*window)))
                    << qPrintable(control->objectName()) << " " << qPrintable(words.name());
            }
        }
        ImageGenerateWin& image = ImageGenerateWin::instance();
        const bool dark = theme == u"Dark"_s;
        EXPECT_EQ(image.CanvasBackground->borderColor(), dark ? QColor(255, 204, 51) : layoutBlack);
        for (QLabel* label : {image.StaticText1, image.TokensRemainingLabel, image.ImageGenTokens})
            EXPECT_EQ(label->palette().color(QPalette::WindowText), dark ? QColor(255, 204, 51) : layoutBlack)
                << qPrintable(label->objectName());
        // The settings' "Theme:" label lies on the tab panel's pane: black in every theme.
        EXPECT_EQ(PreferencesWindow::instance().StaticText1->palette().color(QPalette::WindowText), layoutBlack);
    }
}
