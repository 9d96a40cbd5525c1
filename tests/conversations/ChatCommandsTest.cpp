#include "ConversationTestSupport.h"
#include "DesktopFakes.h"
#include "QuietMainWin.h"

#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "conversations/NewConversationDialog.h"
#include "conversations/core/SavedChat.h"
#include "platform/widgets/Fields.h"
#include "platform/widgets/Printing.h"
#include "platform/widgets/TranscriptView.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString TRANSCRIPT = u"You:    \rCaf\u00e9?\r\rAssistant:    \rOui.\rDeux lignes.\r\r"_s;
const QByteArray HEADER = "---------------------------------\r\n"
                          "Orvane Chat: 15/12/2026 15:30:00\r\n"
                          "---------------------------------\r\n"
                          "\r\n";

class ChatCommandsTest : public ConversationTest {
protected:
    void SetUp() override
    {
        ConversationTest::SetUp();
        dialogs.install();
        quietMainWin();
        Globals::AIResponder = u"Assistant:"_s;
    }
    // A chat in progress: its transcript, message list, field and current file.
    void startChat()
    {
        Globals::ConversationHistory = TRANSCRIPT;
        Globals::LoadMessages();
        Ui::SetText(MainWin::instance().ConversationField, TRANSCRIPT);
        Globals::CurrentConversation = u"14-12-2026_10+00+00"_s;
    }
    QString saved(const QString& name) const { return tempFolder() + u'/' + name; }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    FileDialogAnswers dialogs;
};

} // namespace

// Saved with its header, loaded back it is the same chat: transcript, messages and field; the next entry
// starts a new conversation file that begins with it.
TEST_F(ChatCommandsTest, SaveAndLoadAChat)
{
    startChat();
    dialogs.answers = {saved(u"chat.txt"_s)};
    Globals::SaveChat(Globals::ConversationHistory);
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0].kind, FileDialogs::Request::Save);
    EXPECT_EQ(dialogs.asked[0].defaultName, u"OVX-15-12-2026.txt"_s);
    EXPECT_EQ(dialogs.asked[0].filter, u"Text Files (*.txt);;All Files (*)"_s);
    EXPECT_EQ(readFile(saved(u"chat.txt"_s)), HEADER + "You:    \rCaf\x8e?\r\rAssistant:    \rOui.\rDeux lignes.\r\r");

    Globals::ClearChat();
    Globals::CurrentConversation = u"14-12-2026_10+00+00"_s;
    dialogs.answers = {saved(u"chat.txt"_s)};
    Globals::LoadSavedChat();
    EXPECT_EQ(dialogs.asked.last().kind, FileDialogs::Request::Open);
    EXPECT_EQ(Globals::ConversationHistory, TRANSCRIPT);
    EXPECT_EQ(Globals::ConversationArray.size(), 2);
    EXPECT_EQ(Ui::Text(MainWin::instance().ConversationField), TRANSCRIPT);
    EXPECT_EQ(Globals::CurrentConversation, QString());
    EXPECT_EQ(Ui::Text(MainWin::instance().Status), QString());

    addEntry(u"You:"_s, u"next"_s);
    EXPECT_EQ(readFile(conversationPath(startName())), "You:    \rCaf\x8e?\r\rAssistant:    \rOui.\rDeux lignes.\r\r"
                                                       "You:    \rnext\r\r");
}

// A saved chat of one line as long as a load may be opens whole: transcript, messages and what the field reads
// back, before and after the field has it all laid out in bounded blocks.
TEST_F(ChatCommandsTest, LoadALongOneLineChat)
{
    const QByteArray start = "You:    \rA long one, please\r\rAssistant:    \r";
    const QByteArray line = QByteArray("0123456789abcdefghijklmnopqrstuvwxyz")
                                .repeated((conversations::LOAD_LIMIT - HEADER.size() - start.size() - 2) / 36);
    writeFile(saved(u"long.txt"_s), HEADER + start + line + "\r\r");
    startChat();
    dialogs.answers = {saved(u"long.txt"_s)};
    Globals::LoadSavedChat();
    const QString transcript = QString::fromLatin1(start + line + "\r\r");
    // (Texts this long are compared without printing them.)
    ASSERT_TRUE(Globals::ConversationHistory == transcript);
    EXPECT_EQ(Globals::ConversationArray.size(), 2);
    auto* field = qobject_cast<TranscriptView*>(MainWin::instance().ConversationField);
    ASSERT_TRUE(field);
    EXPECT_TRUE(Ui::Text(field) == transcript);
    ASSERT_TRUE(waitUntil([field] { return !field->isLayingOut(); }));
    EXPECT_TRUE(Ui::Text(field) == transcript);
    qsizetype longest = 0;
    for (const QString& shown : field->toPlainText().split(u'\n'))
        longest = std::max(longest, shown.size());
    EXPECT_LE(longest, TranscriptView::LongestBlock);
}

// A load that can't be used says why and leaves the chat as it was.
TEST_F(ChatCommandsTest, LoadFailuresLeaveTheChat)
{
    writeFile(saved(u"notes.text"_s), HEADER + "x");
    writeFile(saved(u"big.txt"_s), HEADER + QByteArray(8'388'608, 'a'));
    const struct {
        const char* name;
        QString answer;
        QStringList messages;
    } cases[] = {
        {"cancelled", {}, {}},
        {"not a .txt name", saved(u"notes.text"_s), {u"Please select a Orvane Chat file."_s}},
        {"missing", saved(u"gone.txt"_s), {u"Unable to open conversation file 'gone.txt'."_s}},
        {"a folder", saved(u"folder.txt"_s), {u"Unable to open conversation file 'folder.txt'."_s}},
        {"over the size limit", saved(u"big.txt"_s), {u"This conversation is too large to open safely."_s}},
    };
    ASSERT_TRUE(QDir(tempFolder()).mkdir(u"folder.txt"_s));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startChat();
        dialogs.answers = {c.answer};
        Globals::LoadSavedChat();
        EXPECT_EQ(takeMessages(), c.messages);
        EXPECT_EQ(Globals::ConversationHistory, TRANSCRIPT);
        EXPECT_EQ(Globals::ConversationArray.size(), 2);
        EXPECT_EQ(Ui::Text(MainWin::instance().ConversationField), TRANSCRIPT);
        EXPECT_EQ(Globals::CurrentConversation, u"14-12-2026_10+00+00"_s);
        EXPECT_EQ(Ui::Text(MainWin::instance().Status), QString());
    }

    // Any .txt is taken, whatever its case and header.
    writeFile(saved(u"OTHER.TXT"_s), "1\r2\r3\r4\rYou:    \rhi\r\r");
    dialogs.answers = {saved(u"OTHER.TXT"_s)};
    Globals::LoadSavedChat();
    EXPECT_EQ(Globals::ConversationHistory, u"You:    \rhi\r\r"_s);
}

// A save that can't be written says so and leaves no file behind; a cancelled one writes nothing.
TEST_F(ChatCommandsTest, SaveFailures)
{
    startChat();
    Globals::SaveChat(TRANSCRIPT); // cancelled
    EXPECT_TRUE(QDir(tempFolder()).isEmpty());

    dialogs.answers = {saved(u"missing/chat.txt"_s)};
    Globals::SaveChat(TRANSCRIPT);
    const QStringList shown = takeMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(u"The chat could not be saved.\r\r"_s)) << shown[0].toStdString();
    EXPECT_FALSE(QFile::exists(saved(u"missing/chat.txt"_s)));
}

// The field's text is printed onto as many pages as it needs; a cancelled page setup and a printer that
// won't open are reported.
TEST_F(ChatCommandsTest, PrintTheConversation)
{
    QString longChat = u"You:    \r"_s;
    for (int i = 0; i < 3000; ++i)
        longChat += u"word "_s;
    Ui::SetText(MainWin::instance().ConversationField, longChat);
    const QString pdf = tempFolder() + u"/chat.pdf"_s;
    const struct {
        const char* name;
        std::optional<QString> output;
        QStringList messages;
    } cases[] = {
        {"cancelled", std::nullopt, {u"Print cancelled."_s}},
        {"printer won't open", tempFolder() + u"/missing/out.pdf"_s, {u"Failed to open printer."_s}},
        {"printed", pdf, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Printing::setPageSetup([&c] { return c.output; });
        Globals::PrintConversation();
        EXPECT_EQ(takeMessages(), c.messages);
    }
    EXPECT_GT(readFile(pdf).count("/Type /Page\n"), 1);
}

// New Chat asks first. Save (even with its file dialog cancelled) and Don't Save empty the chat and start a
// new file at the next entry; Cancel changes nothing. Keys: Return = Don't Save, Escape = Cancel,
// Command-S and Command-D as their buttons, plain letters nothing.
TEST_F(ChatCommandsTest, NewChatQuestion)
{
    const struct {
        const char* name;
        std::function<void(NewConversationDialog&)> act;
        bool cleared;
        bool asksForFile;
    } cases[] = {
        {"Save", [](NewConversationDialog& d) { QTest::mouseClick(d.NewConvoSave, Qt::LeftButton); }, true, true},
        {"Don't Save", [](NewConversationDialog& d) { QTest::mouseClick(d.NewConvoDontSave, Qt::LeftButton); }, true,
         false},
        {"Cancel", [](NewConversationDialog& d) { QTest::mouseClick(d.NewConvoCancel, Qt::LeftButton); }, false, false},
        {"Return", [](NewConversationDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, true, false},
        {"Escape", [](NewConversationDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false, false},
        {"Command-S", [](NewConversationDialog& d) { QTest::keyClick(&d, Qt::Key_S, Qt::ControlModifier); }, true,
         true},
        {"Command-D", [](NewConversationDialog& d) { QTest::keyClick(&d, Qt::Key_D, Qt::ControlModifier); }, true,
         false},
        {"s", [](NewConversationDialog& d) { QTest::keyClick(&d, Qt::Key_S); }, false, false},
        {"d", [](NewConversationDialog& d) { QTest::keyClick(&d, Qt::Key_D); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startChat();
        dialogs.asked.clear();
        Globals::NewChat();
        NewConversationDialog& dialog = NewConversationDialog::instance();
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
        dialog.activateWindow();
        c.act(dialog);
        EXPECT_EQ(dialogs.asked.size(), c.asksForFile ? 1 : 0);
        if (c.cleared) {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(Globals::ConversationHistory, QString());
            EXPECT_TRUE(Globals::ConversationArray.isEmpty());
            EXPECT_EQ(Ui::Text(MainWin::instance().ConversationField), QString());
            EXPECT_EQ(Globals::CurrentConversation, QString());
        } else {
            EXPECT_EQ(Globals::ConversationHistory, TRANSCRIPT);
            EXPECT_EQ(Globals::ConversationArray.size(), 2);
            EXPECT_EQ(Globals::CurrentConversation, u"14-12-2026_10+00+00"_s);
            dialog.hide();
        }
    }
    EXPECT_TRUE(QDir(tempFolder()).isEmpty()); // the file dialogs were cancelled: no chat file
}

// New Chat, Save, and the file can't be written: the box says so, the chat stays as it was and the question
// comes back; a save that works then clears it.
TEST_F(ChatCommandsTest, NewChatSaveThatFailsKeepsTheChat)
{
    startChat();
    Globals::NewChat();
    NewConversationDialog& dialog = NewConversationDialog::instance();
    dialogs.answers = {saved(u"missing/chat.txt"_s)};
    QTest::mouseClick(dialog.NewConvoSave, Qt::LeftButton);
    const QStringList shown = takeMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(u"The chat could not be saved.\r\r"_s)) << shown[0].toStdString();
    EXPECT_EQ(Globals::ConversationHistory, TRANSCRIPT);
    EXPECT_EQ(Ui::Text(MainWin::instance().ConversationField), TRANSCRIPT);
    EXPECT_EQ(Globals::CurrentConversation, u"14-12-2026_10+00+00"_s);
    EXPECT_TRUE(dialog.isVisible());

    dialogs.answers = {saved(u"chat.txt"_s)};
    QTest::mouseClick(dialog.NewConvoSave, Qt::LeftButton);
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_TRUE(readFile(saved(u"chat.txt"_s)).endsWith("Deux lignes.\r\r"));
    EXPECT_EQ(Globals::ConversationHistory, QString());
    EXPECT_FALSE(dialog.isVisible());
}

// Clearing keeps the current file: the next entry goes on in it.
TEST_F(ChatCommandsTest, ClearChatKeepsTheCurrentFile)
{
    addEntry(u"You:"_s, u"first"_s);
    Globals::ClearChat();
    EXPECT_EQ(Globals::CurrentConversation, startName());
    clock.advanceSeconds(60);
    addEntry(u"You:"_s, u"second"_s);
    EXPECT_EQ(readFile(conversationPath(startName())), "You:    \rfirst\r\rYou:    \rsecond\r\r");
}

// The caret and the view move to the end of the transcript; an empty one leaves the caret at the start.
TEST_F(ChatCommandsTest, ScrollToTheEnd)
{
    MainWin& w = MainWin::instance();
    w.show();
    QString many;
    for (int i = 0; i < 200; ++i)
        many += u"You:    \rline %1\r\r"_s.arg(i);
    Ui::SetText(w.ConversationField, many);
    w.ConversationField->moveCursor(QTextCursor::Start);
    Globals::ConversationHistory = many;
    Globals::UpdateScrollPosition();
    EXPECT_EQ(w.ConversationField->textCursor().position(), many.size());
    EXPECT_GT(w.ConversationField->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(w.ConversationField->verticalScrollBar()->value(), w.ConversationField->verticalScrollBar()->maximum());

    Ui::SetText(w.ConversationField, {});
    Globals::UpdateScrollPosition();
    EXPECT_EQ(w.ConversationField->textCursor().position(), 0);
}
