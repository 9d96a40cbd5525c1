#include "ConversationTestSupport.h"

#include "conversations/Previews.h"
#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>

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

// The first get builds the entry from the conversation's start and returns its words; later gets read the
// stored entry and return the same.
TEST_F(PreviewsTest, BuildsOnceThenReadsTheEntry)
{
    writeConversation(startName(), "You:    \rone two   three four five six\r\rAssistant:    \rok\r\r");

    EXPECT_EQ(Globals::GetConversationPreview(startName()), u"one two three four"_s);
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

// Deleting removes only the named entry; a name with none changes nothing.
TEST_F(PreviewsTest, DeletingAPreview)
{
    Globals::DeleteConversationPreview(u"none"_s);
    EXPECT_FALSE(QFileInfo::exists(conversations::previewsFolder()));

    writePreview(u"a"_s, "You: \ra\n");
    writePreview(u"b"_s, "You: \rb\n");
    Globals::DeleteConversationPreview(u"a"_s);
    Globals::DeleteConversationPreview(u"none"_s);
    Globals::DeleteConversationPreview(u"../Conversation Index/b"_s);
    EXPECT_EQ(QDir(conversations::previewsFolder()).entryList(QDir::Files), QStringList{u"b"_s});
}
