#include "OrvaneTest.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "platform/widgets/Fields.h"
#include "service/ServerMessageWindow.h"
#include "service/ServiceGlobals.h"
#include "service/UpdateWindow.h"
#include "state/Version.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString LOCK_TEXT = u"Sorry, this application has been disabled. See Brackwell's Website for more information."_s;

class NoticesTest : public OrvaneTest {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        main = &MainWin::instance();
        // As the update thread leaves it at start-up: the prompt is empty, so Send waits for the parse.
        main->SendButton->setEnabled(false);
        main->Status->setText(u"Reading update info..."_s);
    }

    bool updateShown() const { return UpdateWindow::existing() && UpdateWindow::existing()->isVisible(); }
    bool messageShown() const
    {
        return ServerMessageWindow::existing() && ServerMessageWindow::existing()->isVisible();
    }

    MainWin* main{};
};

} // namespace

// A newer version opens the update window with its change log and keeps the download address; Send is
// released and the status line cleared.
TEST_F(NoticesTest, NewerVersionOffersTheUpdate)
{
    Globals::ParseUpdateInfo(u"currentX: 2.9.0\rcurrentXChangeLog: One<br>Two\rxUrl: https://dl.test/new\r"_s);

    ASSERT_TRUE(updateShown());
    EXPECT_EQ(UpdateWindow::existing()->ChangeLogText->toPlainText(), u"One\nTwo"_s);
    EXPECT_EQ(Globals::AppUpdateURL, u"https://dl.test/new"_s);
    EXPECT_EQ(Globals::ChangeLogData, u"One\rTwo"_s);
    EXPECT_FALSE(messageShown());
    EXPECT_TRUE(main->SendButton->isEnabled());
    EXPECT_TRUE(main->Status->text().isEmpty());
    EXPECT_TRUE(messages.isEmpty());

    // A second offer shows the same window with the newer log.
    Globals::ParseUpdateInfo(u"currentX: 2.9.1\rcurrentXChangeLog: Three\rxUrl: https://dl.test/newer\r"_s);
    EXPECT_EQ(UpdateWindow::existing()->ChangeLogText->toPlainText(), u"Three"_s);
    EXPECT_EQ(Globals::AppUpdateURL, u"https://dl.test/newer"_s);
}

// Our own version with a message and no download address: the box about the missing key, then the
// message window; nothing offered.
TEST_F(NoticesTest, ServerMessageWithoutAddress)
{
    Globals::AppUpdateURL = u"kept"_s;
    Globals::ParseUpdateInfo(u"currentX: "_s + Version::Text + u"\rserverMessage: \"Maintenance\"<br>tonight\r"_s);

    EXPECT_FALSE(updateShown());
    EXPECT_EQ(Globals::AppUpdateURL, u"kept"_s);
    EXPECT_EQ(takeMessages(), QStringList{u"Update Error: Update URL key not found"_s});
    ASSERT_TRUE(messageShown());
    EXPECT_EQ(Ui::Text(ServerMessageWindow::existing()->ServerMessageText), u"Maintenance\rtonight"_s);
    EXPECT_TRUE(main->SendButton->isEnabled());
}

// A page that isn't a notice file (an error page sent with status 200) only says so and releases Send.
TEST_F(NoticesTest, NonNoticeTextReportsAndReleasesSend)
{
    Globals::ServerMessage = u"old"_s;
    Globals::ParseUpdateInfo(u"<html><body>Not here</body></html>"_s);

    EXPECT_EQ(main->Status->text(), u"Error: Couldn't fetch update information"_s);
    EXPECT_EQ(Globals::ServerMessage, u"old"_s);
    EXPECT_TRUE(main->SendButton->isEnabled());
    EXPECT_FALSE(updateShown());
    EXPECT_FALSE(messageShown());
    EXPECT_TRUE(messages.isEmpty());
}

// The lock puts its text into the prompt and disables prompt and Send; no later file without the lock,
// and no error page, gives either back.
TEST_F(NoticesTest, RemoteLockHoldsForTheRestOfTheRun)
{
    main->ChatPromptInput->setPlainText(u"half-typed"_s);
    Globals::ParseUpdateInfo(u"currentX: "_s + Version::Text + u"\rxUrl: https://dl.test/\rlockApplication: TRUE\r"_s);

    EXPECT_TRUE(Globals::RemoteLockActive());
    EXPECT_EQ(Ui::Text(main->ChatPromptInput), LOCK_TEXT);
    EXPECT_FALSE(main->ChatPromptInput->isEnabled());
    EXPECT_FALSE(main->SendButton->isEnabled());

    Globals::ParseUpdateInfo(u"currentX: "_s + Version::Text + u"\rxUrl: https://dl.test/\rlockApplication: false\r"_s);
    Globals::ParseUpdateInfo(u"garbage"_s);
    main->SetSendEnabled(true);

    EXPECT_FALSE(main->ChatPromptInput->isEnabled());
    EXPECT_FALSE(main->SendButton->isEnabled());
    EXPECT_EQ(Ui::Text(main->ChatPromptInput), LOCK_TEXT);
}

// Only "true" in some letter case locks.
TEST_F(NoticesTest, OnlyTrueLocks)
{
    for (const QString& value : {u"yes"_s, u"1"_s, u""_s}) {
        SCOPED_TRACE(value.toStdString());
        Globals::ParseUpdateInfo(u"currentX: "_s + Version::Text + u"\rxUrl: u\rlockApplication: "_s + value + u"\r"_s);
        EXPECT_FALSE(Globals::RemoteLockActive());
        EXPECT_TRUE(main->ChatPromptInput->isEnabled());
        EXPECT_TRUE(main->SendButton->isEnabled());
    }
}
