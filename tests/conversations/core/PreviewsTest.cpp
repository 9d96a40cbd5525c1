#include "ConversationFixture.h"

#include "conversations/core/Previews.h"
#include "platform/BackgroundWrites.h"
#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

class PreviewsTest : public ConversationTest {
protected:
    static void writeConversation(const QString& name, const QByteArray& bytes)
    {
        ASSERT_TRUE(Files::makePrivateFolder(conversations::conversationsFolder()).isEmpty());
        QFile file(conversationPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static void writePreview(const QString& name, const QByteArray& bytes)
    {
        ASSERT_TRUE(Files::makePrivateFolder(conversations::previewsFolder()).isEmpty());
        QFile file(previewPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

} // namespace

// Up to five words split at blanks only; runs of blanks count as one, line ends stay inside their word.
TEST(PreviewTextTest, FirstFiveWords)
{
    const struct {
        const char* name;
        QByteArray head;
        QByteArray text;
    } cases[] = {
        {"label and one word", "You:    \rhello\r\r", "You: \rhello\r\r"},
        {"more than four words", "You:    \rone two   three four five six\r\r", "You: \rone two three four"},
        {"line end inside the first words", "You:    \rone\rtwo three four five six",
         "You: \rone\rtwo three four five"},
        {"LF stays too", "a\nb c", "a\nb c"},
        {"leading and trailing blanks", "   a  b   ", "a b"},
        {"blanks only", "     ", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(conversations::previewText(c.head), c.text);
    }
}

// CR, LF and CRLF each end a line.
TEST(PreviewTextTest, SecondLine)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray line;
    } cases[] = {
        {"CR", "You: \rone two\n", "one two"},
        {"LF", "You: \none two\n", "one two"},
        {"CRLF", "You: \r\none two\r\n", "one two"},
        {"no final line end", "You: \rone two", "one two"},
        {"CR ends line 2 too", "You: \rone\rtwo\n", "one"},
        {"one line only", "hello\n", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(conversations::secondLine(c.bytes), c.line);
    }
}

// The first get builds the entry from the conversation's start and returns its words; the writer thread
// stores it, so no flush to disk holds up an exchange; later gets read the stored entry and return the same.
TEST_F(PreviewsTest, BuildsOnceThenReadsTheEntry)
{
    writeConversation(startName(), "You:    \rone two   three four five six\r\rAssistant:    \rok\r\r");

    BackgroundWrites::holdForTests(true);
    EXPECT_EQ(Globals::GetConversationPreview(startName()), u"one two three four"_s);
    EXPECT_FALSE(QFileInfo::exists(previewPath(startName())));
    EXPECT_EQ(Globals::GetConversationPreview(startName()), u"one two three four"_s);
    BackgroundWrites::holdForTests(false);
    EXPECT_EQ(readFile(previewPath(startName())), QByteArray("You: \rone two three four\n"));
    EXPECT_EQ(Globals::GetConversationPreview(startName()), u"one two three four"_s);

    // An entry, once there, is what counts, in any of the line-end styles.
    for (const QByteArray& stored :
         {QByteArray("x\rstored words\n"), QByteArray("x\r\nstored words\r\n"), QByteArray("x\nstored words")}) {
        writePreview(startName(), stored);
        EXPECT_EQ(Globals::GetConversationPreview(startName()), u"stored words"_s);
    }
}

// Stored preview bytes are the conversation's own, decoded by the charset for showing; a Shift JIS
// character cut at the 500th byte stays cut in the entry.
TEST_F(PreviewsTest, PreviewBytesFollowTheCharset)
{
    Globals::UserCharset = u"Western"_s;
    writeConversation(u"w"_s, "You:    \rCaf\x8e cr\x8f"
                              "me\r\r");
    EXPECT_EQ(Globals::GetConversationPreview(u"w"_s), u"Caf\u00e9 cr\u00e8me"_s);

    Globals::UserCharset = u"japanese"_s;
    const QByteArray word = QByteArray(490, 'a') + QByteArray("\x93\xfa\x96\x7b"); // 日 spans bytes 500 and 501
    writeConversation(u"j"_s, "You:    \r" + word);
    EXPECT_EQ(Globals::GetConversationPreview(u"j"_s), QString(490, QChar(u'a')) + QChar(0xfffd));
    EXPECT_EQ(readFile(previewPath(u"j"_s)), "You: \r" + word.left(491) + "\n");
}

// Nothing to preview gives "" and writes no entry.
TEST_F(PreviewsTest, NothingToPreview)
{
    writeConversation(u"empty"_s, "");
    writeConversation(u"blank"_s, QByteArray(600, ' ') + "late words");
    for (const QString& name : {u"empty"_s, u"blank"_s, u"missing"_s, u".."_s, u"../blank"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(Globals::GetConversationPreview(name), QString());
    }
    EXPECT_TRUE(QDir(conversations::previewsFolder()).entryList(QDir::Files).isEmpty());
}

// A FIFO or a link planted in the conversations folder, or as a preview entry, is never read or waited on:
// a planted conversation shows no preview, a planted entry gives way to one built from the conversation.
// Should a read still wait on a FIFO, a writer opened beside it releases the test, which then fails.
TEST_F(PreviewsTest, PlantedFifosAndLinksAreNeitherReadNorWaitedOn)
{
    const QString outside = tempFolder() + u"/outside"_s;
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x\rsecret words from elsewhere\n");
    }
    writeConversation(u"real"_s, "You:    \rone two three four five\r\r");
    ASSERT_TRUE(Files::makePrivateFolder(conversations::previewsFolder()).isEmpty());
    const auto fifo = [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); };
    fifo(conversationPath(u"fifo"_s));
    ASSERT_TRUE(QFile::link(outside, conversationPath(u"link"_s)));
    fifo(previewPath(u"real"_s));

    std::atomic<bool> done{false};
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        const QByteArray paths[] = {QFile::encodeName(conversationPath(u"fifo"_s)),
                                    QFile::encodeName(previewPath(u"real"_s))};
        while (!done) {
            for (const QByteArray& path : paths) {
                // Opening a FIFO for writing without waiting succeeds only while someone waits to read. The
                // entry rebuilt by the writer thread may already have replaced the FIFO with a plain file:
                // opening that tells nothing.
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    struct stat info {};
                    if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode))
                        released = true;
                    ::close(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const QString fromFifo = Globals::GetConversationPreview(u"fifo"_s);
    const QString fromLink = Globals::GetConversationPreview(u"link"_s);
    const QString overFifoEntry = Globals::GetConversationPreview(u"real"_s);
    done = true;
    watchdog.join();

    EXPECT_FALSE(released);
    EXPECT_EQ(fromFifo, QString());
    EXPECT_EQ(fromLink, QString());
    EXPECT_EQ(overFifoEntry, u"one two three four"_s);
    EXPECT_FALSE(QFileInfo::exists(previewPath(u"fifo"_s)));
    BackgroundWrites::settle(); // the entry is stored by the writer thread
    EXPECT_FALSE(QFileInfo::exists(previewPath(u"link"_s)));
    EXPECT_TRUE(QFileInfo(previewPath(u"real"_s)).isFile());

    // An entry that is a link to text elsewhere is replaced by the conversation's own words.
    ASSERT_TRUE(QFile::remove(previewPath(u"real"_s)));
    ASSERT_TRUE(QFile::link(outside, previewPath(u"real"_s)));
    EXPECT_EQ(Globals::GetConversationPreview(u"real"_s), u"one two three four"_s);
    BackgroundWrites::settle();
    EXPECT_FALSE(QFileInfo(previewPath(u"real"_s)).isSymLink());
    EXPECT_EQ(readFile(outside), QByteArray("x\rsecret words from elsewhere\n"));
}

// Deleting removes only the named entry, also one still on its way to the disk; a name with none changes
// nothing.
TEST_F(PreviewsTest, DeletingAPreview)
{
    Globals::DeleteConversationPreview(u"none"_s);
    EXPECT_FALSE(QFileInfo::exists(conversations::previewsFolder()));

    writeConversation(u"c"_s, "You:    \rc\r\r");
    BackgroundWrites::holdForTests(true);
    EXPECT_EQ(Globals::GetConversationPreview(u"c"_s), u"c"_s);
    Globals::DeleteConversationPreview(u"c"_s);
    BackgroundWrites::holdForTests(false);
    BackgroundWrites::settle();

    writePreview(u"a"_s, "You: \ra\n");
    writePreview(u"b"_s, "You: \rb\n");
    Globals::DeleteConversationPreview(u"a"_s);
    Globals::DeleteConversationPreview(u"none"_s);
    Globals::DeleteConversationPreview(u"../Conversation Index/b"_s);
    EXPECT_EQ(QDir(conversations::previewsFolder()).entryList(QDir::Files), QStringList{u"b"_s});
}
