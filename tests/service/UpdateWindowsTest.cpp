/*
 * Tests the update-available window, the server message window and the redirect page that
 * Globals::OpenUrl writes before opening an address. Globals::CreateNotification shows the update
 * window; its Download button opens Globals::AppUpdateURL directly and then through a page written
 * by BackgroundWrites. A RecordingOpener stands in for the desktop, so each check reads
 * opener.opened. Tests that write the page call settlePage before checking, because the page is
 * only opened once the write has finished. The RedirectPageTest cases call service::redirectPage
 * directly and need no window.
 */
#include "DesktopFakes.h"
#include "OrvaneTest.h"

#include "state/Globals.h"
#include "platform/BackgroundWrites.h"
#include "platform/widgets/Fields.h"
#include "platform/widgets/Keyboard.h"
#include "platform/Paths.h"
#include "service/ServerMessageWindow.h"
#include "service/ServiceGlobals.h"
#include "service/UpdateWindow.h"
#include "service/WebPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class UpdateWindowsTest : public OrvaneTest {
protected:
    // The page has a fixed name inside Paths::privateTemporaryFolder, so tests can compare the
    // opened file URL and the file's bytes against this path.
    QString pagePath() const { return Paths::privateTemporaryFolder() + u"/OrvaneUpdate.html"_s; }
    // The redirect page is written behind the window and opened once it is there.
    static void settlePage()
    {
        // Settling first lets the finished write queue its follow-up. The drain then delivers it,
        // so the open has happened before the test checks.
        BackgroundWrites::settle();
        drainEvents();
    }
};

} // namespace

// Both windows are built from their forms, hidden; the message window starts with its placeholder.
TEST_F(UpdateWindowsTest, FormsAsDesigned)
{
    UpdateWindow& update = UpdateWindow::instance();
    EXPECT_FALSE(update.isVisible());
    EXPECT_EQ(update.windowTitle(), u"Update Available"_s);
    EXPECT_EQ(update.contentSize(), QSize(252, 185));
    EXPECT_EQ(update.ChangeLogText->geometry(), QRect(-1, -1, 254, 142));
    EXPECT_TRUE(update.ChangeLogText->isReadOnly());
    EXPECT_TRUE(update.ChangeLogText->toPlainText().isEmpty());
    EXPECT_EQ(update.PushButton1->text(), u"Download Update"_s);
    EXPECT_EQ(update.PushButton1->geometry(), QRect(20, 153, 130, 20));
    EXPECT_EQ(update.PushButton2->text(), u"Later"_s);
    EXPECT_EQ(update.PushButton2->geometry(), QRect(162, 153, 69, 20));

    ServerMessageWindow& message = ServerMessageWindow::instance();
    EXPECT_FALSE(message.isVisible());
    EXPECT_EQ(message.windowTitle(), u"Server Message"_s);
    EXPECT_EQ(message.StaticText1->text(), u"Message from Brackwell SW:"_s);
    EXPECT_EQ(message.ServerMessageText->geometry(), QRect(-1, 30, 310, 138));
    EXPECT_EQ(Ui::Text(message.ServerMessageText), u"Server Message\r"_s);
    EXPECT_TRUE(message.ServerMessageText->isReadOnly());
}

// "Download Update" opens a web address directly and through the redirect page, then closes.
TEST_F(UpdateWindowsTest, DownloadOpensTheAddressTwiceAndCloses)
{
    // Each address handed to the desktop lands in opener.opened, in call order.
    RecordingOpener opener;
    Globals::AppUpdateURL = u"https://dl.test/get?a=1&b=2"_s;
    // existing() does not build a window, so the assert below proves that CreateNotification
    // itself created and showed one.
    Globals::CreateNotification(u"Log"_s);
    QPointer<UpdateWindow> window = UpdateWindow::existing();
    ASSERT_TRUE(window && window->isVisible());

    QTest::mouseClick(window->PushButton1, Qt::LeftButton);
    settlePage();

    // The direct open keeps the raw query, for example a=1&b=2. Inside the page the same ampersand
    // becomes &amp;, as the file check shows.
    EXPECT_EQ(opener.opened,
              (QStringList{u"https://dl.test/get?a=1&b=2"_s, QUrl::fromLocalFile(pagePath()).toString()}));
    EXPECT_EQ(readFile(pagePath()), "<html><head><meta http-equiv='refresh' content='0;URL="
                                    "https://dl.test/get?a=1&amp;b=2'></head><body></body></html>"_ba);
    // A QPointer goes null only when the window is deleted, so this proves the click destroyed the
    // window rather than hiding it.
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(messages.isEmpty());
}

// An address that isn't http or https, or none at all, opens nothing; the window still closes.
TEST_F(UpdateWindowsTest, DownloadOpensOnlyWebAddresses)
{
    RecordingOpener opener;
    // Other schemes, an empty string and an http address with no host are all refused.
    for (const QString& address :
         {u"javascript:alert(1)"_s, u"file:///etc/passwd"_s, u"smb://host/share"_s, u""_s, u"http://"_s}) {
        SCOPED_TRACE(address.toStdString());
        Globals::AppUpdateURL = address;
        QPointer<UpdateWindow> window = &UpdateWindow::instance();
        window->show();
        QTest::mouseClick(window->PushButton1, Qt::LeftButton);
        drainEvents();
        EXPECT_TRUE(window.isNull());
    }
    EXPECT_TRUE(opener.opened.isEmpty());
    // A refused address also leaves no redirect page behind.
    EXPECT_FALSE(QFile::exists(pagePath()));
}

// "Later" closes; so do Command-W and Command-Shift-W, W alone doesn't. A new window starts empty.
TEST_F(UpdateWindowsTest, LaterAndCommandWClose)
{
    struct Case {
        const char* name;
        Qt::KeyboardModifiers held;
        bool closes;
    };
    const Case cases[] = {
        {"Command-W", Qt::ControlModifier, true},
        {"Command-Shift-W", Qt::ControlModifier | Qt::ShiftModifier, true},
        {"W alone", Qt::NoModifier, false},
        {"Shift-W", Qt::ShiftModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<UpdateWindow> window = &UpdateWindow::instance();
        window->show();
        // The test hook and the key event carry the same modifiers, so either way the window reads
        // them, the result agrees.
        Keyboard::setNowForTests(c.held);
        // The key goes to the change-log field, a child widget, so closing must also work while
        // focus is inside the text.
        QTest::keyClick(window->ChangeLogText, Qt::Key_W, c.held);
        drainEvents();
        EXPECT_EQ(window.isNull(), c.closes);
        // A window that stayed open is closed here, so the next case's instance() call builds a
        // fresh one.
        if (window)
            window->close();
        drainEvents();
    }

    Globals::CreateNotification(u"Old log"_s);
    QPointer<UpdateWindow> window = UpdateWindow::existing();
    QTest::mouseClick(window->PushButton2, Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(window.isNull());
    // instance() after the close builds a new window. Its log is empty even though the previous
    // window was given "Old log".
    EXPECT_TRUE(UpdateWindow::instance().ChangeLogText->toPlainText().isEmpty());
}

// The redirect page escapes the five HTML specials and percent-encodes control and format characters;
// nothing else changes.
TEST(RedirectPageTest, EscapesForASingleQuotedAttribute)
{
    struct Case {
        QString address;
        QString target;
    };
    const Case cases[] = {
        {u"https://a.test/?x=1&y=2"_s, u"https://a.test/?x=1&amp;y=2"_s},
        {u"https://a.test/it's"_s, u"https://a.test/it&#39;s"_s},
        {u"https://a.test/\"q\"<b>"_s, u"https://a.test/&quot;q&quot;&lt;b&gt;"_s},
        {u"https://a.test/caf\u00e9 %20"_s, u"https://a.test/caf\u00e9 %20"_s},
        {u"https://a.test/\x1b[2J\r\nx\x7f"_s, u"https://a.test/%1B[2J%0D%0Ax%7F"_s},
        {u"https://a.test/a\u202eb\u2028c\u0085"_s, u"https://a.test/a%E2%80%AEb%E2%80%A8c%C2%85"_s},
        {u""_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const QString page = service::redirectPage(c.address);
        EXPECT_EQ(page, u"<html><head><meta http-equiv='refresh' content='0;URL="_s + c.target +
                            u"'></head><body></body></html>"_s);
    }
    // These pin the wrapper's fixed prefix at 54 characters and its suffix at 29, so any change to
    // the wrapper shows up here.
    EXPECT_EQ(u"<html><head><meta http-equiv='refresh' content='0;URL="_s.size(), 54);
    EXPECT_EQ(u"'></head><body></body></html>"_s.size(), 29);
}

// The page goes into our own 0700 folder; a second call replaces the first page.
TEST_F(UpdateWindowsTest, RedirectPageLivesInAPrivateFolderAndIsReplaced)
{
    RecordingOpener opener;
    Globals::OpenUrl(u"https://one.test/"_s, u"OrvaneUpdate.html"_s);
    Globals::OpenUrl(u"https://two.test/"_s, u"OrvaneUpdate.html"_s);
    settlePage();

    const QString folder = QFileInfo(pagePath()).path();
    // The private folder sits directly inside tempFolder().
    EXPECT_EQ(QFileInfo(folder).path(), tempFolder());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // Masking with 0777 keeps only the permission bits, so the file-type bits in st_mode don't
    // affect the comparison.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(readFile(pagePath()).contains("URL=https://two.test/'"));
    // After two calls there is still one file under the same name, and it holds the second
    // address.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"OrvaneUpdate.html"_s});
    EXPECT_EQ(opener.opened.size(), 2);
}

// A folder at our name that isn't ours (here: a link to elsewhere) is never written through.
TEST_F(UpdateWindowsTest, RefusesAFolderItDoesNotOwn)
{
    RecordingOpener opener;
    QDir(tempFolder()).mkdir(u"elsewhere"_s);
    // The private folder's name is "orvane-" followed by the numeric user id. A symlink is planted
    // there before OpenUrl runs.
    const QString ours = tempFolder() + u"/orvane-"_s + QString::number(::getuid());
    ASSERT_TRUE(QFile::link(tempFolder() + u"/elsewhere"_s, ours));

    Globals::OpenUrl(u"https://one.test/"_s, u"OrvaneUpdate.html"_s);

    EXPECT_EQ(takeMessages(), QStringList{u"Error: Could not create temporary file."_s});
    // The link's target stays empty, so nothing was written through the link.
    EXPECT_TRUE(QDir(tempFolder() + u"/elsewhere"_s).isEmpty());
    EXPECT_TRUE(opener.opened.isEmpty());
}

// A page that can't be written (here a folder holds the name) reports it and opens nothing.
TEST_F(UpdateWindowsTest, UnwritablePageReportsTheTextFile)
{
    RecordingOpener opener;
    // A directory now occupies the page's own path, so the folder step succeeds and writing the
    // file fails. That gives the text-file message rather than the temporary-file one.
    ASSERT_TRUE(QDir().mkpath(pagePath()));

    Globals::OpenUrl(u"https://one.test/"_s, u"OrvaneUpdate.html"_s);
    settlePage();

    EXPECT_EQ(takeMessages(), QStringList{u"Error: Could not create text file."_s});
    EXPECT_TRUE(opener.opened.isEmpty());
}
