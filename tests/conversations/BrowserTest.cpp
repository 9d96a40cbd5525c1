#include "ConversationTestSupport.h"
#include "DesktopFakes.h"
#include "QuietMainWin.h"

#include "app/MainWin.h"
#include "app/Menu.h"
#include "chat/ChatGlobals.h"
#include "conversations/ConversationWindow.h"
#include "conversations/Conversations.h"
#include "conversations/core/SavedChat.h"
#include "platform/widgets/Fields.h"
#include "platform/Files.h"
#include "platform/widgets/MessageBox.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// The program's name for the n-th second after midnight on 1 January 2026.
QString nameAt(int n)
{
    return QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(n).toString(u"dd-MM-yyyy_HH+mm+ss"_s);
}

class BrowserTest : public ConversationTest {
protected:
    void SetUp() override
    {
        ConversationTest::SetUp();
        dialogs.install();
        // The main window first, its start-up chain held: the windows here are made after it read the
        // settings, and nothing of the chain runs while the test pumps events.
        quietMainWin();
        ASSERT_TRUE(Files::makePrivateFolder(conversations::conversationsFolder()).isEmpty());
        ASSERT_TRUE(Files::makePrivateFolder(conversations::previewsFolder()).isEmpty());
    }
    void TearDown() override
    {
        Ui::setConfirmSink({});
        ConversationTest::TearDown();
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    static void conversation(const QString& name, const QByteArray& bytes, bool withPreview = false)
    {
        write(conversationPath(name), bytes);
        if (withPreview)
            write(previewPath(name), "You: \r" + bytes.mid(9).split('\r').first() + '\n');
    }

    static Conversations& browser()
    {
        Globals::PopulateConversationList();
        Conversations& w = Conversations::instance();
        w.show();
        return w;
    }
    static QStringList hiddenCells()
    {
        QStringList cells;
        QTreeWidget* list = Conversations::instance().FileList;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            cells.append(list->topLevelItem(i)->text(1));
        return cells;
    }
    // Double-clicks a row as the user would.
    static void doubleClick(int row)
    {
        QTreeWidget* list = Conversations::instance().FileList;
        QTreeWidgetItem* item = list->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        list->scrollToItem(item);
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    // Opens a row that holds this text and hidden cell.
    static void openRow(const QString& text, const QString& hidden)
    {
        QTreeWidget* list = Conversations::instance().FileList;
        auto* item = new QTreeWidgetItem(list, QStringList{text, hidden});
        list->setCurrentItem(item);
        Conversations::instance().FileList_DoubleClick();
    }

    FileDialogAnswers dialogs;
};

} // namespace

// A thousand conversations: the newest 200 with dates and previews, older pages and back, and a double
// click opens the right one.
TEST_F(BrowserTest, PagesAndOpensConversations)
{
    for (int i = 0; i < 1000; ++i)
        conversation(nameAt(i), "You:    \rmessage " + QByteArray::number(i) + "\r\r", true);
    write(conversationPath(u".DS_Store"_s), "not a conversation");

    Conversations& w = browser();
    QStringList cells = hiddenCells();
    ASSERT_EQ(cells.size(), 201);
    EXPECT_EQ(w.FileList->topLevelItem(0)->text(0), u"2026-01-01 12:16:39 AM - message 999..."_s);
    EXPECT_EQ(cells.first(), nameAt(999));
    EXPECT_EQ(cells[199], nameAt(800));
    EXPECT_EQ(w.FileList->topLevelItem(200)->text(0), u"Older conversations..."_s);

    doubleClick(200);
    cells = hiddenCells();
    ASSERT_EQ(cells.size(), 202);
    EXPECT_EQ(cells.first(), nameAt(799));
    EXPECT_EQ(cells.mid(200), (QStringList{u"__OLDER__"_s, u"__NEWEST__"_s}));
    EXPECT_EQ(w.FileList->topLevelItem(201)->text(0), u"Back to newest conversations"_s);

    doubleClick(201);
    EXPECT_EQ(hiddenCells().first(), nameAt(999));
    EXPECT_TRUE(Globals::ConversationListBeforeKey.isEmpty());

    doubleClick(3);
    ConversationWindow* window = ConversationWindow::existing();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->ConversationTitle->text(), u"01/01/2026 00:16:36"_s);
    EXPECT_EQ(Ui::Text(window->ConversationField), u"You:    \rmessage 996\r\r"_s);
    EXPECT_EQ(Globals::LoadedConversationFilename, nameAt(996));

    // Closing the browser forgets the page.
    doubleClick(200);
    EXPECT_FALSE(Globals::ConversationListBeforeKey.isEmpty());
    w.close();
    EXPECT_TRUE(Globals::ConversationListBeforeKey.isEmpty());
}

// The keyboard does what a double-click does: Return or Enter on a conversation opens it, on a paging row it
// turns the page. The rows are in the list's own size 9.
TEST_F(BrowserTest, ReturnOrEnterOpensARow)
{
    for (int i = 0; i < 201; ++i)
        conversation(nameAt(i), "You:    \rmessage " + QByteArray::number(i) + "\r\r", true);
    Conversations& w = browser();
    EXPECT_EQ(w.FileList->font().pixelSize(), 9);
    w.activateWindow();
    w.FileList->setFocus();

    w.FileList->setCurrentItem(w.FileList->topLevelItem(200));
    ASSERT_EQ(w.FileList->currentItem()->text(1), u"__OLDER__"_s);
    QTest::keyClick(w.FileList, Qt::Key_Enter);
    EXPECT_EQ(hiddenCells().first(), nameAt(0));

    w.FileList->setCurrentItem(w.FileList->topLevelItem(0));
    QTest::keyClick(w.FileList, Qt::Key_Return);
    ConversationWindow* window = ConversationWindow::existing();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Globals::LoadedConversationFilename, nameAt(0));
}

// After Delete the list is filled again and the row that took the deleted one's place is selected.
TEST_F(BrowserTest, DeleteSelectsTheNextRow)
{
    for (int i = 0; i < 4; ++i)
        conversation(nameAt(i), "You:    \rmessage " + QByteArray::number(i) + "\r\r", true);
    Conversations& w = browser();
    doubleClick(1); // nameAt(2): newest first
    ASSERT_EQ(Globals::LoadedConversationFilename, nameAt(2));
    QTest::mouseClick(ConversationWindow::instance().PushButton3, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(hiddenCells(), (QStringList{nameAt(3), nameAt(1), nameAt(0)}));
    ASSERT_NE(w.FileList->currentItem(), nullptr);
    EXPECT_EQ(w.FileList->currentItem()->text(1), nameAt(1));
    EXPECT_TRUE(w.FileList->currentItem()->isSelected());
}

// A fill builds at most three missing previews; later fills build the rest.
TEST_F(BrowserTest, AFillBuildsAtMostThreePreviews)
{
    for (int i = 0; i < 5; ++i)
        conversation(nameAt(i), "You:    \rhello " + QByteArray::number(i) + "\r\r");
    Conversations& w = browser();
    int withPreview = 0;
    for (int i = 0; i < 5; ++i)
        withPreview += w.FileList->topLevelItem(i)->text(0).contains(u" - You"_s) ||
                       w.FileList->topLevelItem(i)->text(0).contains(u" - hello"_s);
    EXPECT_EQ(withPreview, 3);
    BackgroundWrites::settle(); // the entries are stored by the writer thread
    EXPECT_EQ(QDir(conversations::previewsFolder()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    Globals::PopulateConversationList();
    BackgroundWrites::settle();
    EXPECT_EQ(QDir(conversations::previewsFolder()).entryList(QDir::Files | QDir::Hidden).size(), 5);
    EXPECT_EQ(w.FileList->topLevelItem(4)->text(0), u"2026-01-01 12:00:00 AM - hello 0..."_s);
}

// The window shows up to 100,000 characters, with a note when it cuts; what was opened stays whole. A row
// that can't be opened says why and changes nothing.
TEST_F(BrowserTest, OpeningARow)
{
    const QString note = u"\r\r[Preview truncated - click Load Conversation to open the full chat.]"_s;
    conversation(u"exact"_s, QByteArray(100'000, 'a'));
    conversation(u"longer"_s, QByteArray(100'000, 'b') + "c");
    conversation(u"15-12-2026_15+30+00"_s, "You:    \rhi\r\r");
    conversation(u"empty"_s, "");
    conversation(u"huge"_s, QByteArray(8 * 1024 * 1024 + 1, 'h'));
    write(tempFolder() + u"/outside"_s, "secret");
    ASSERT_TRUE(QFile::link(tempFolder() + u"/outside"_s, conversationPath(u"link"_s)));
    browser();

    openRow(u"x"_s, u"exact"_s);
    EXPECT_EQ(Ui::Text(ConversationWindow::instance().ConversationField), QString(100'000, u'a'));
    openRow(u"x"_s, u"longer"_s);
    EXPECT_EQ(Ui::Text(ConversationWindow::instance().ConversationField), QString(100'000, u'b') + note);
    EXPECT_EQ(ConversationWindow::instance().wholeText(), QString(100'000, u'b') + u'c');
    // Two bytes a character: still cut at 100,000 characters.
    Globals::UserCharset = u"Japanese"_s;
    const QString japanese = QString(100'000, u'\u65e5') + u"\u672c"_s;
    conversation(u"japanese"_s, TextEncoding::encode(japanese, TextEncoding::Encoding::ShiftJis));
    openRow(u"x"_s, u"japanese"_s);
    EXPECT_EQ(Ui::Text(ConversationWindow::instance().ConversationField), japanese.left(100'000) + note);
    EXPECT_EQ(ConversationWindow::instance().wholeText(), japanese);
    Globals::UserCharset = u"Western"_s;
    // A row without a file name is opened by the name its date makes.
    openRow(u"15/12/2026 15:30:00 - hi..."_s, QString());
    EXPECT_EQ(Globals::LoadedConversationFilename, u"15-12-2026_15+30+00"_s);
    EXPECT_EQ(ConversationWindow::instance().ConversationTitle->text(), u"15/12/2026 15:30:00"_s);

    const struct {
        const char* hidden;
        const char* message;
    } failures[] = {
        {"gone", "Conversation file 'gone' could not be found."},
        {"empty", "Unable to open conversation file 'empty'."},
        // Only the box that says why.
        {"huge", "This conversation is too large to open safely."},
        {"link", "Conversation file 'link' could not be found."},
        {"../outside", "Conversation file '../outside' could not be found."},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.hidden);
        openRow(u"x"_s, QString::fromLatin1(f.hidden));
        EXPECT_EQ(takeMessages(), QStringList{QString::fromLatin1(f.message)});
        EXPECT_EQ(Globals::LoadedConversationFilename, u"15-12-2026_15+30+00"_s);
        EXPECT_EQ(Ui::Text(ConversationWindow::instance().ConversationField), u"You:    \rhi\r\r"_s);
    }

    // Nothing selected: nothing happens.
    Conversations::instance().FileList->clearSelection();
    Conversations::instance().FileList_DoubleClick();
    EXPECT_TRUE(takeMessages().isEmpty());
}

// Load makes the whole conversation the chat, which goes on in its file; both windows close.
TEST_F(BrowserTest, LoadContinuesTheConversation)
{
    Globals::AIResponder = u"AI:"_s;
    const QByteArray longText = "You:    \r" + QByteArray(100'000, 'q') + "\r\rAI:    \ranswer\r\r";
    conversation(u"14-12-2026_10+00+00"_s, longText);
    browser();
    openRow(u"x"_s, u"14-12-2026_10+00+00"_s);
    Globals::ConversationHistory = u"You:    \rsomething else\r\r"_s;
    QTest::mouseClick(ConversationWindow::instance().PushButton1, Qt::LeftButton);
    drainEvents();

    EXPECT_EQ(Globals::ConversationHistory, QString::fromLatin1(longText));
    EXPECT_EQ(Ui::Text(MainWin::instance().ConversationField), QString::fromLatin1(longText));
    EXPECT_EQ(Globals::ConversationArray.size(), 2);
    EXPECT_EQ(Globals::CurrentConversation, u"14-12-2026_10+00+00"_s);
    EXPECT_TRUE(Globals::LoadedConversationText.isEmpty());
    EXPECT_EQ(ConversationWindow::existing(), nullptr);
    EXPECT_EQ(Conversations::existing(), nullptr);
    addEntry(u"You:"_s, u"more"_s);
    EXPECT_EQ(readFile(conversationPath(u"14-12-2026_10+00+00"_s)), longText + "You:    \rmore\r\r");

    // A name too short to be a conversation of ours starts a new file rather than going on in the old one.
    conversation(u"abc"_s, "You:    \rshort\r\r");
    browser();
    openRow(u"x"_s, u"abc"_s);
    QTest::mouseClick(ConversationWindow::instance().PushButton1, Qt::LeftButton);
    EXPECT_EQ(Globals::CurrentConversation, QString());

    // Nothing to load.
    Globals::LoadedConversationText.clear();
    Ui::SetText(ConversationWindow::instance().ConversationField, {});
    ConversationWindow::instance().PushButton1_Action();
    EXPECT_EQ(takeMessages(), QStringList{u"No conversation data was loaded."_s});
}

// A conversation whose name took a suffix (another one started in the same second) is listed after the
// newer one, opened under its own title and continued in its own file.
TEST_F(BrowserTest, ASuffixedConversationIsListedOpenedAndContinuedLikeTheOthers)
{
    conversation(startName(), "You:    \rfirst\r\r", true);
    conversation(startName() + u".2"_s, "You:    \rsecond\r\r", true);
    browser();
    EXPECT_EQ(hiddenCells(), (QStringList{startName() + u".2"_s, startName()}));

    doubleClick(0);
    ConversationWindow& window = ConversationWindow::instance();
    EXPECT_EQ(Ui::Text(window.ConversationField), u"You:    \rsecond\r\r"_s);
    EXPECT_EQ(window.ConversationTitle->text(), u"15/12/2026 15:30:00.2"_s);
    QTest::mouseClick(window.PushButton1, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(Globals::CurrentConversation, startName() + u".2"_s);

    addEntry(u"You:"_s, u"more"_s);
    EXPECT_EQ(readFile(conversationPath(startName() + u".2"_s)), QByteArray("You:    \rsecond\r\rYou:    \rmore\r\r"));
    EXPECT_EQ(readFile(conversationPath(startName())), QByteArray("You:    \rfirst\r\r"));
}

// Delete removes the file the row named (never one whose name reads the same) and its preview.
TEST_F(BrowserTest, DeleteRemovesThatFile)
{
    conversation(u"a b"_s, "You:    \rspace\r\r", true);
    conversation(u"a_b"_s, "You:    \runderscore\r\r", true);
    browser();
    openRow(u"x"_s, u"a b"_s);
    QTest::mouseClick(ConversationWindow::instance().PushButton3, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(conversationNames(), QStringList{u"a_b"_s});
    EXPECT_FALSE(QFile::exists(previewPath(u"a b"_s)));
    EXPECT_TRUE(QFile::exists(previewPath(u"a_b"_s)));
    EXPECT_EQ(hiddenCells(), QStringList{u"a_b"_s});
    EXPECT_EQ(ConversationWindow::existing(), nullptr);
    EXPECT_TRUE(Conversations::instance().isVisible());

    openRow(u"x"_s, u"a_b"_s);
    QFile::remove(conversationPath(u"a_b"_s));
    ConversationWindow::instance().PushButton3_Action();
    EXPECT_EQ(takeMessages(), QStringList{u"Error: Couldn't find file"_s});
    EXPECT_TRUE(ConversationWindow::instance().isVisible());
}

// Export writes the whole conversation, not the shortened copy; Save Chat from this window saves the chat.
TEST_F(BrowserTest, ExportWritesTheWholeConversation)
{
    const QByteArray longText = "You:    \r" + QByteArray(120'000, 'x') + "\r\r";
    conversation(u"14-12-2026_10+00+00"_s, longText);
    browser();
    openRow(u"x"_s, u"14-12-2026_10+00+00"_s);

    Globals::ConversationHistory = u"You:    \rthe main chat\r\r"_s;
    dialogs.answers = {tempFolder() + u"/chat.txt"_s};
    Menu::Dispatch(u"SaveChatMenu"_s, &ConversationWindow::instance());
    EXPECT_EQ(conversations::savedChatTranscript(readFile(tempFolder() + u"/chat.txt"_s), {}),
              Globals::ConversationHistory);

    dialogs.answers = {tempFolder() + u"/export.txt"_s};
    QTest::mouseClick(ConversationWindow::instance().PushButton2, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(conversations::savedChatTranscript(readFile(tempFolder() + u"/export.txt"_s), {}),
              QString::fromLatin1(longText));
    EXPECT_EQ(ConversationWindow::existing(), nullptr);
}

// Delete All asks first; then every visible conversation and the preview folder go, the chat stays.
TEST_F(BrowserTest, DeleteAll)
{
    conversation(u".hidden"_s, "keep");
    conversation(nameAt(1), "You:    \rone\r\r", true);
    conversation(nameAt(2), "You:    \rtwo\r\r", true);
    Globals::ConversationHistory = u"You:    \rchat\r\r"_s;
    Globals::CurrentConversation = nameAt(2);
    Conversations& w = browser();
    openRow(u"x"_s, nameAt(1));

    QStringList asked;
    bool answer = false;
    Ui::setConfirmSink([&](const QString& text) {
        asked.append(text);
        return answer;
    });
    QTest::mouseClick(w.DeleteAll, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(conversationNames().size(), 3);

    answer = true;
    Globals::ConversationListBeforeKey = u"x"_s;
    QTest::mouseClick(w.DeleteAll, Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(conversationNames(), QStringList{u".hidden"_s});
    // The refill makes the preview folder anew, empty.
    EXPECT_EQ(QDir(conversations::previewsFolder())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_TRUE(hiddenCells().isEmpty());
    EXPECT_TRUE(Globals::ConversationListBeforeKey.isEmpty());
    EXPECT_EQ(ConversationWindow::existing(), nullptr);
    EXPECT_EQ(Globals::ConversationHistory, u"You:    \rchat\r\r"_s);
    EXPECT_EQ(Globals::CurrentConversation, nameAt(2));
}

// Export All copies every visible conversation into the chosen folder, byte for byte; cancelled, nothing.
TEST_F(BrowserTest, ExportAll)
{
    conversation(u".hidden"_s, "keep");
    conversation(nameAt(1), "You:    \rone\r\r");
    conversation(nameAt(2), "You:    \r\x8e\r\r");
    const QString target = tempFolder() + u"/export"_s;
    ASSERT_TRUE(QDir().mkpath(target));
    Conversations& w = browser();

    QTest::mouseClick(w.ExportAll, Qt::LeftButton); // cancelled
    EXPECT_TRUE(QDir(target).isEmpty());

    dialogs.answers = {target};
    QTest::mouseClick(w.ExportAll, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return w.ExportAll->isEnabled(); }, 60'000));
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden), (QStringList{nameAt(1), nameAt(2)}));
    for (const QString& name : {nameAt(1), nameAt(2)})
        EXPECT_EQ(readFile(target + u'/' + name), readFile(conversationPath(name)));
}

// Captions follow the language the windows were made in; Command-W closes them, a plain "w" doesn't.
TEST_F(BrowserTest, CaptionsAndKeys)
{
    // Made anew in the language set now.
    Conversations::instance().close();
    ConversationWindow::instance().close();
    drainEvents();
    Globals::Language = u"Slovenian"_s;
    Conversations& b = Conversations::instance();
    ConversationWindow& c = ConversationWindow::instance();
    EXPECT_EQ(b.windowTitle(), u"Pogovori"_s);
    EXPECT_EQ(b.DeleteAll->text(), u"Izbriπi vse"_s);
    EXPECT_EQ(b.ExportAll->text(), u"Izvozi vse"_s);
    EXPECT_EQ(c.windowTitle(), u"Pogovor"_s);
    EXPECT_EQ((QStringList{c.PushButton3->text(), c.PushButton2->text(), c.PushButton1->text()}),
              (QStringList{u"Izbriπi"_s, u"Izvozi"_s, u"Naloæi"_s}));
    b.close();
    c.close();
    drainEvents();

    Globals::Language = u"English"_s;
    for (OrvaneWindow* window :
         std::initializer_list<OrvaneWindow*>{&Conversations::instance(), &ConversationWindow::instance()}) {
        SCOPED_TRACE(qPrintable(window->objectName()));
        EXPECT_TRUE(window->windowTitle().startsWith(u"Conversation"_s));
        window->show();
        QTest::keyClick(window, Qt::Key_W);
        EXPECT_TRUE(window->isVisible());
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        drainEvents();
    }
    EXPECT_EQ(Conversations::existing(), nullptr);
    EXPECT_EQ(ConversationWindow::existing(), nullptr);
}
