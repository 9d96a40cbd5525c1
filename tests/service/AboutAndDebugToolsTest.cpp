#include "DesktopFakes.h"
#include "FakeServer.h"
#include "OrvaneTest.h"
#include "QuietMainWin.h"
#include "WindowLooks.h"

#include "app/MainWin.h"
#include "app/Menu.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "platform/BackgroundWrites.h"
#include "platform/widgets/Controls.h"
#include "platform/ModeTimer.h"
#include "platform/ServiceEndpoints.h"
#include "platform/widgets/Shape.h"
#include "service/AboutWindow.h"
#include "service/DebugTools.h"
#include "service/core/AllowanceReset.h"
#include "service/ServiceGlobals.h"
#include "settings/SettingsGlobals.h"
#include "state/Globals.h"
#include "state/Version.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QColor GREY(96, 96, 96);
const QColor GREEN(0, 255, 0);

class AboutAndDebugToolsTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        quietMainWin();
    }
    void TearDown() override
    {
        m_endpoints.reset();
        AboutWindow::setTokenFetchTimeoutForTests(20s);
        OrvaneTest::TearDown();
    }

    // The maker's web host on the fake server.
    void useServer(const FakeServer& fake)
    {
        const QString base = fake.url(u""_s, false);
        m_endpoints.emplace(ServiceEndpoints::forHosts(base, base));
    }

    // Starts the token fetch and waits for it to end.
    void fetchToken()
    {
        CoopThread* thread = AboutWindow::instance().RemoteTokenRequestThread;
        thread->Run();
        ASSERT_TRUE(waitUntil([thread] { return !thread->IsRunning(); }, 30000));
    }

    QColor indicator() { return DebugTools::instance().TokenIndicator->fillColor(); }

    void pressReset(const QString& typed)
    {
        DebugTools& tools = DebugTools::instance();
        tools.TokenPassword->setText(typed);
        QTest::mouseClick(tools.PushButton1, Qt::LeftButton);
        // The count is written behind the window; the user hears once it is on disk.
        BackgroundWrites::settle();
        drainEvents();
    }

private:
    std::optional<ServiceEndpoints::ScopedOverride> m_endpoints;
};

} // namespace

// The About window as designed: hidden, fixed size, its texts and the version; Slovenian changes the title.
TEST_F(AboutAndDebugToolsTest, AboutWindowAsDesigned)
{
    for (const QString& language : {u"English"_s, u"Slovenian"_s}) {
        WindowRegistry::destroyAll();
        quietMainWin();
        Globals::Language = language;
        AboutWindow& about = AboutWindow::instance();
        EXPECT_FALSE(about.isVisible());
        EXPECT_EQ(about.windowTitle(), language == u"English"_s ? u"About"_s : u"O programu"_s);
        EXPECT_EQ(about.contentSize(), QSize(365, 155));
        EXPECT_EQ(about.AppTitle->text(), u"Orvane"_s);
        EXPECT_EQ(about.AppTitle->geometry(), QRect(160, 14, 93, 24));
        EXPECT_EQ(about.AboutVersionLabel->text(), u"UB v"_s + Version::Text);
        EXPECT_EQ(about.AboutVersionLabel->geometry(), QRect(246, 18, 57, 20));
        EXPECT_EQ(about.TermsOfUseLink->text(), u"Terms of use"_s);
        EXPECT_EQ(about.TermsOfUseLink->font().family(), u"Chicago"_s);
        EXPECT_TRUE(about.TermsOfUseLink->font().underline());
        EXPECT_EQ(about.AppIconAboutMenu->geometry(), QRect(20, 9, 128, 128));
        EXPECT_FALSE(about.AppIconAboutMenu->pixmap().isNull());
        EXPECT_EQ(about.backColor(), QColor(0, 0, 0));
        EXPECT_FALSE(about.hasBackColor());
    }
}

// The links open at the press: the maker's home page and the terms of use; the second credit line opens
// nothing. Command-W closes the window, W alone doesn't.
TEST_F(AboutAndDebugToolsTest, AboutLinksAndCommandW)
{
    FakeServer fake;
    useServer(fake);
    RecordingOpener opener;
    AboutWindow& about = AboutWindow::instance();
    about.show();
    QTest::mousePress(about.AboutPublisherLink, Qt::LeftButton);
    QTest::mousePress(about.TermsOfUseLink, Qt::LeftButton);
    QTest::mousePress(about.Other, Qt::LeftButton);
    const QString site = fake.url(u"/"_s, false);
    EXPECT_EQ(opener.opened, (QStringList{site, site + u"orvane/terms"_s}));

    QPointer<AboutWindow> window = &about;
    QTest::keyClick(&about, Qt::Key_W);
    EXPECT_FALSE(window.isNull());
    QTest::keyClick(&about, Qt::Key_W, Qt::ControlModifier);
    drainEvents();
    EXPECT_TRUE(window.isNull());
}

// The remote token: only a whole status-200 answer counts, kept as it came; the indicator is green while a
// token of 7 bytes or more is present, grey otherwise (also after a failed fetch that follows a good one).
TEST_F(AboutAndDebugToolsTest, RemoteTokenAndItsIndicator)
{
    FakeServer fake;
    useServer(fake);
    const struct {
        localservice::ScriptedReply reply;
        QString token;
        QColor indicator;
    } cases[] = {
        {{.body = "abcdef"}, u"abcdef"_s, GREY},
        {{.body = "abcdefg"}, u"abcdefg"_s, GREEN},
        {{.body = "abcdef\n"}, u"abcdef\n"_s, GREEN},
        {{.status = 404, .body = "<html><body>Not Found</body></html>"}, u""_s, GREY},
        {{.body = "abcdefg"}, u"abcdefg"_s, GREEN},
        {{.body = "abcdefghij", .sendOnly = 4, .thenClose = true}, u""_s, GREY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        fake.enqueue(ServicePaths::RemoteTokenFile, c.reply);
        fetchToken();
        EXPECT_EQ(Globals::RemoteTokenPW, c.token);
        EXPECT_EQ(indicator(), c.indicator);
    }
    EXPECT_EQ(fake.requests().size(), qsizetype(std::size(cases)));
}

// A host that accepts and then stays silent: the fetch ends after its time-out without progress, with no
// token.
TEST_F(AboutAndDebugToolsTest, SilentTokenHostTimesOut)
{
    FakeServer fake;
    useServer(fake);
    AboutWindow::setTokenFetchTimeoutForTests(300ms);
    Globals::RemoteTokenPW = u"earlier token"_s;
    fake.enqueue(ServicePaths::RemoteTokenFile, {.body = "abcdefg", .hold = true});
    fetchToken();
    EXPECT_EQ(Globals::RemoteTokenPW, QString());
    EXPECT_EQ(indicator(), GREY);
}

// Debug Tools after the About window was closed: the About window comes back hidden to run the fetch, and
// the debug window is shown.
TEST_F(AboutAndDebugToolsTest, DebugToolsCommandFetchesThroughAHiddenAboutWindow)
{
    FakeServer fake;
    useServer(fake);
    fake.enqueue(ServicePaths::RemoteTokenFile, {.body = "abcdefg"});
    AboutWindow::instance().close();
    drainEvents();
    ASSERT_EQ(AboutWindow::existing(), nullptr);
    Menu::Dispatch(u"ViewDebugTools"_s, &MainWin::instance());
    ASSERT_NE(AboutWindow::existing(), nullptr);
    EXPECT_FALSE(AboutWindow::existing()->isVisible());
    EXPECT_TRUE(DebugTools::instance().isVisible());
    EXPECT_TRUE(Globals::DebugWindowOpen);
    EXPECT_TRUE(waitUntil([this] { return indicator() == GREEN; }));
}

// The reset: a wrong or empty password is refused; the password in any case, or a typed remote token,
// reaches the allowance. The field is never cleared.
TEST_F(AboutAndDebugToolsTest, ResetChecksThePassword)
{
    const QString refused = u"Incorrect Password"_s;
    const QString reached = u"Image generation tokens have been reset to 24"_s;
    const struct {
        QString token, typed, message;
    } cases[] = {
        {u""_s, u""_s, refused},
        {u""_s, u"Rusty"_s, refused},
        {u""_s, u"rusty KETTLE"_s, reached},
        {u"abcdef"_s, u"abcdef"_s, refused},
        {u"TokenOfSeven"_s, u"tokenofseven"_s, reached},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Globals::RemoteTokenPW = c.token;
        pressReset(c.typed);
        EXPECT_EQ(takeMessages(), QStringList{c.message});
        EXPECT_EQ(DebugTools::instance().TokenPassword->text(), c.typed);
    }
}

// A settings file that can't be read is told as such, not as a wrong password; the remote token still
// resets.
TEST_F(AboutAndDebugToolsTest, AnUnreadableSettingsFileIsToldAsSuch)
{
    const QString path = allowancereset::settingsFilePath();
    ASSERT_TRUE(QFile::link(prefsFolder() + u"/elsewhere"_s, path));
    ASSERT_TRUE(QFile::link(path, prefsFolder() + u"/elsewhere"_s));

    pressReset(u"rusty kettle"_s);
    EXPECT_EQ(takeMessages(), QStringList{u"The diagnostics file (orvane-diagnostics.conf) could not be read: Too "
                                          "many levels of symbolic links. The reset password can't be checked "
                                          "until it can be read again."_s});
    Globals::RemoteTokenPW = u"TokenOfSeven"_s;
    pressReset(u"tokenofseven"_s);
    EXPECT_EQ(takeMessages(), QStringList{u"Image generation tokens have been reset to 24"_s});
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

// A reset frees an image window that had run out: the count shows the new allowance and the prompt is open
// and empty; Generate follows the window's own rule and comes on with the first typed character.
TEST_F(AboutAndDebugToolsTest, TheResetFreesTheImageWindow)
{
    ASSERT_TRUE(Globals::CreateAppDataDirectories());
    ASSERT_TRUE(Globals::SetImageGenTokenCount(0));
    ImageGenerateWin& image = ImageGenerateWin::instance();
    Globals::InitialiseImageGenWin();
    ASSERT_FALSE(image.ImagePrompt->isEnabled());
    ASSERT_EQ(image.ImagePrompt->text(), u"No tokens remaining"_s);

    pressReset(u"rusty kettle"_s);
    EXPECT_EQ(takeMessages(), QStringList{u"Image generation tokens have been reset to 24"_s});
    EXPECT_EQ(image.ImageGenTokens->text(), u"24"_s);
    EXPECT_TRUE(image.ImagePrompt->isEnabled());
    EXPECT_EQ(image.ImagePrompt->text(), QString());
    EXPECT_FALSE(image.GenerateImageButton->isEnabled());
    QTest::keyClicks(image.ImagePrompt, u"fox"_s);
    EXPECT_TRUE(image.GenerateImageButton->isEnabled());
}

// Closing, or Command-W, ends a running test and the counters' updates; the next window starts from its
// layout. Retry puts the probe timer back to repeating with the attempt count at 0.
TEST_F(AboutAndDebugToolsTest, CloseResetsAndRetryRestartsTheProbe)
{
    Globals::MaxTokens = 2048;
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Command-W" : "close box");
        QPointer<DebugTools> tools = &DebugTools::instance();
        tools->show();
        Globals::DebugWindowOpen = true;
        tools->StatusDate->setText(u"OK"_s);
        tools->TokenIndicator->setFillColor(GREEN);
        tools->Testbutton_Action();
        ASSERT_EQ(tools->StatusUpdateTimer->mode(), ModeTimer::Repeating);
        if (byKey)
            QTest::keyClick(tools.data(), Qt::Key_W, Qt::ControlModifier);
        else
            tools->close();
        drainEvents();
        EXPECT_TRUE(tools.isNull());
        EXPECT_FALSE(Globals::DebugWindowOpen);
        EXPECT_FALSE(Globals::TestingInProgress);
    }
    DebugTools& tools = DebugTools::instance();
    EXPECT_EQ(tools.StatusDate->text(), u"OFFLINE"_s);
    EXPECT_EQ(tools.AttemptLabel->text(), u"0"_s);
    EXPECT_EQ(tools.DebugMaxTokens->text(), u"2048"_s);
    EXPECT_EQ(tools.TokenIndicator->fillColor(), GREY);
    EXPECT_TRUE(tools.DebugTrimConvo->isChecked());
    EXPECT_FALSE(tools.DebugTrimConvo->isEnabled());
    EXPECT_EQ(tools.TokenPassword->echoMode(), QLineEdit::Password);

    MainWin& main = MainWin::instance();
    Globals::RequestRetries = 3;
    QTest::mouseClick(tools.PushButton2, Qt::LeftButton);
    EXPECT_EQ(Globals::RequestRetries, 0);
    EXPECT_EQ(main.HTTPSTimer->mode(), ModeTimer::Repeating);
    main.HTTPSTimer->setMode(ModeTimer::Off);
}

// Debug Tools' labels and counters read whole ("34/4096", not "34/409"; "2 sys+u", not "2 sys"); a trace
// longer than the group holds is visibly cut, the whole of it in the tooltip's text.
TEST_F(AboutAndDebugToolsTest, DebugCountersReadWhole)
{
    DebugTools& tools = DebugTools::instance();
    Globals::DebugWindowOpen = true;
    for (QLabel* label : {tools.StaticText1, tools.StaticText2, tools.StaticText3, tools.StaticText4, tools.StaticText5,
                          tools.StaticText6, tools.StaticText7, tools.StaticText8, tools.DebugTotalTokensLabel,
                          tools.DebugMessagesLable}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_TRUE(readsWhole(*label)) << label->text().toStdString();
    }
    struct Case {
        QLabel* label;
        QStringList texts;
    };
    const Case cases[] = {
        {tools.DebugMaxTokens, {u"1000"_s, u"4096"_s, u"128000"_s}},
        {tools.DebugTotalTokens, {u"34/4096"_s, u"4096/4096"_s, u"127999/128000"_s}},
        {tools.DebugMessages, {u"1 sys"_s, u"2 sys+u"_s, u"4 sys+u+a+u"_s, u"12 sys+u+a+u+a+u+a+u+a+u+a"_s}},
        {tools.AttemptLabel, {u"0"_s, u"10"_s}},
        {tools.StatusHTTP, {u"OFFLINE"_s, u"Testing.."_s, u"FAIL"_s, u"OK"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label->objectName().toStdString());
        for (const QString& text : c.texts) {
            c.label->setText(text);
            EXPECT_TRUE(readsWhole(*c.label)) << text.toStdString();
        }
    }
    Globals::ContextMaxTokens = 4096;
    Globals::ShowDebugCounts();
    EXPECT_TRUE(readsWhole(*tools.DebugTotalTokens)) << tools.DebugTotalTokens->text().toStdString();

    const QString longTrace = u"200 sys"_s + u"+u+a"_s.repeated(100);
    Globals::ShowDebugRequestTrace(longTrace);
    auto* trace = dynamic_cast<FittedLabel*>(tools.DebugMessages);
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->text(), longTrace);
    EXPECT_FALSE(trace->showsWholeText());
    ASSERT_FALSE(trace->shownLines().isEmpty());
    EXPECT_TRUE(trace->shownLines().constLast().endsWith(u'\u2026'));
    EXPECT_TRUE(trace->shownLines().join(u' ').startsWith(u"200 sys+u+a"_s));
}
