#include "ConversationTestSupport.h"
#include "Golden.h"

#include "app/MainGlobals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "platform/widgets/Fields.h"
#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Exchange {
    const char* label;
    QString text;
};

const QList<Exchange> WESTERN_CHAT = {
    {"You:", u"Caf\u00e9? Ceci est un essai\u2026 \u2192 ok \U0001F600"_s},
    {"Assistant:", u"Bonjour !<br>Tr\u00e8s bien, merci."_s},
    {"You:", u"Deux lignes\rpour finir"_s},
    {"Assistant:", u"\u00c0 bient\u00f4t.<br><br>Fin"_s},
};

const QList<Exchange> JAPANESE_CHAT = {
    {"You:", u"\u65e5\u672c\u8a9e\u306e\u30c6\u30b9\u30c8\u3001\u3053\u3093\u306b\u3061\u306f "
             "\u4e16\u754c"_s},
    {"Assistant:", u"\u306f\u3044\u3002<br>\u5143\u6c17\u3067\u3059"_s},
    {"You:", u"\u3042\u308a\u304c\u3068\u3046 \u00e9"_s},
    {"Assistant:", u"\u3069\u3046\u3044\u305f\u3057\u307e\u3057\u3066"_s},
};

class ConversationFilesTest : public ConversationTest {
protected:
    // The characters each entry lost, one entry after the other.
    static QString chat(const QList<Exchange>& exchanges)
    {
        QString lost;
        for (const auto& e : exchanges)
            lost += addEntry(QLatin1String(e.label), e.text);
        return lost;
    }
};

} // namespace

// Two exchanges make one file named from the clock, holding exactly the entries in the charset's Mac
// encoding, with one preview of the first words; reading the file back gives the transcript.
TEST_F(ConversationFilesTest, TwoExchangesMakeOneFileAndOnePreview)
{
    struct Case {
        const char* name;
        const char* charset;
        QList<Exchange> chat;
        const char* golden;
        QString preview;
        QString readBack; // the transcript, with what the encoding can't hold as "?"
        QString lost;     // handed back by the entries that lost them; the file step itself shows no box
    };
    const Case cases[] = {
        {"western", "Western", WESTERN_CHAT, "two-exchanges-western.golden", u"Caf\u00e9? Ceci est un"_s,
         u"You:    \rCaf\u00e9? Ceci est un essai\u2026 ? ok ?\r\r"
         "Assistant:    \rBonjour !\rTr\u00e8s bien, merci.\r\r"
         "You:    \rDeux lignes\rpour finir\r\r"
         "Assistant:    \r\u00c0 bient\u00f4t.\r\rFin\r\r"_s,
         u"\u2192\U0001F600"_s},
        {"japanese", "Japanese", JAPANESE_CHAT, "two-exchanges-japanese.golden",
         u"\u65e5\u672c\u8a9e\u306e\u30c6\u30b9\u30c8\u3001\u3053\u3093\u306b\u3061\u306f "
         "\u4e16\u754c"_s,
         u"You:    \r\u65e5\u672c\u8a9e\u306e\u30c6\u30b9\u30c8\u3001\u3053\u3093\u306b\u3061\u306f "
         "\u4e16\u754c\r\r"
         "Assistant:    \r\u306f\u3044\u3002\r\u5143\u6c17\u3067\u3059\r\r"
         "You:    \r\u3042\u308a\u304c\u3068\u3046 ?\r\r"
         "Assistant:    \r\u3069\u3046\u3044\u305f\u3057\u307e\u3057\u3066\r\r"_s,
         u"\u00e9"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRow();
        Globals::UserCharset = QLatin1String(c.charset);

        EXPECT_EQ(chat(c.chat), c.lost);

        EXPECT_EQ(Globals::CurrentConversation, startName());
        EXPECT_EQ(conversationNames(), QStringList{startName()});
        const QByteArray bytes = readFile(conversationPath(startName()));
        expectMatchesGolden(bytes, QLatin1String(c.golden));
        BackgroundWrites::settle(); // the index entry is stored by the writer thread
        EXPECT_EQ(QDir(conversations::previewsFolder()).entryList(QDir::Files), QStringList{startName()});
        EXPECT_EQ(Globals::GetConversationPreview(startName()), c.preview);
        EXPECT_EQ(Globals::ReadConversationFile(conversationPath(startName())), c.readBack);
        EXPECT_TRUE(takeMessages().isEmpty());
    }
}

// A transcript longer than five characters (bytes, for a script charset) is written ahead of the new file's
// first entry, and only there.
TEST_F(ConversationFilesTest, ALoadedTranscriptIsCarriedIntoTheNewFile)
{
    struct Case {
        const char* name;
        const char* charset;
        QString transcript;
        bool carried;
        QString lost{}; // what the first entry hands back: the carried transcript's losses too
    };
    const Case cases[] = {
        {"five characters", "Western", u"ab\u00e9de"_s, false},
        {"six characters", "Western", u"ab\u00e9def"_s, true},
        {"six characters, one lost", "Western", u"ab\u2192def"_s, true, u"\u2192"_s},
        {"three characters, six Shift JIS bytes", "Japanese", u"\u65e5\u672c\u8a9e"_s, true},
        {"two characters, four Shift JIS bytes", "Japanese", u"\u65e5\u672c"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRow();
        Globals::UserCharset = QLatin1String(c.charset);
        Globals::ConversationHistory = c.transcript;

        EXPECT_EQ(addEntry(u"You:"_s, u"first"_s), c.lost);
        EXPECT_EQ(addEntry(u"Assistant:"_s, u"second"_s), QString());

        const QString entries = u"You:    \rfirst\r\rAssistant:    \rsecond\r\r"_s;
        const QString expected = c.carried ? c.transcript + entries : entries;
        EXPECT_EQ(readFile(conversationPath(startName())),
                  TextEncoding::encodeForCharset(expected, Globals::UserCharset));
    }
}

// A conversation is named from the clock at its first entry; one started within the same second gets a file
// of its own with a suffix, as does one started later.
TEST_F(ConversationFilesTest, NewConversationsAreNamedFromTheClock)
{
    addEntry(u"You:"_s, u"one"_s);
    Globals::CurrentConversation.clear();
    Globals::ConversationHistory.clear();
    addEntry(u"You:"_s, u"two"_s);
    EXPECT_EQ(readFile(conversationPath(startName())), QByteArray("You:    \rone\r\r"));
    EXPECT_EQ(readFile(conversationPath(startName() + u".2"_s)), QByteArray("You:    \rtwo\r\r"));

    clock.set(QDateTime(QDate(2027, 1, 5), QTime(9, 5, 7)));
    Globals::CurrentConversation.clear();
    Globals::ConversationHistory.clear();
    addEntry(u"You:"_s, u"three"_s);
    EXPECT_EQ(Globals::CurrentConversation, u"05-01-2027_09+05+07"_s);
    EXPECT_EQ(readFile(conversationPath(u"05-01-2027_09+05+07"_s)), QByteArray("You:    \rthree\r\r"));
    EXPECT_EQ(conversationNames().size(), 3);
}

// Conversations are private: their folders are created 0700 (the data folder too when it is missing) and
// their files 0600.
TEST_F(ConversationFilesTest, ConversationsArePrivate)
{
    addEntry(u"You:"_s, u"hello there"_s);
    const auto folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto owner = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    for (const QString& path :
         {conversations::appDataFolder(), conversations::conversationsFolder(), conversations::previewsFolder()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(QFileInfo(path).permissions() & ~owner, folder);
    }
    BackgroundWrites::settle();
    for (const QString& path : {conversationPath(startName()), previewPath(startName())}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(QFileInfo(path).permissions() & ~owner, Files::PrivateFile);
    }
}

// A conversation that can't be written is reported once, on the first entry that fails; the chat goes on
// and, once the file can be written again, the next entry lands with all the chat that was not saved.
TEST_F(ConversationFilesTest, AWriteFailureIsReportedOncePerConversation)
{
    struct Case {
        const char* name;
        const char* reason;
        std::function<void()> break_;
        std::function<void()> mend;
    };
    std::optional<Files::ScopedFullDisk> full;
    const Case cases[] = {
        {"read-only folder", "Permission denied",
         [] {
             QDir().mkpath(conversations::conversationsFolder());
             QFile::setPermissions(conversations::conversationsFolder(),
                                   QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         [] {
             QFile::setPermissions(conversations::conversationsFolder(),
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
         }},
        {"a file where the folder goes", "File exists",
         [] {
             QDir().mkpath(conversations::appDataFolder());
             QFile f(conversations::conversationsFolder());
             f.open(QIODevice::WriteOnly);
         },
         [] { QFile::remove(conversations::conversationsFolder()); }},
        {"a full disk", "No space left on device", [&full] { full.emplace(); }, [&full] { full.reset(); }},
        {"a name that is no file name", "The name can't be used for a file.",
         [] { Globals::CurrentConversation = u"../outside"_s; }, [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRow();
        FileModesBind modes;
        if (!modes.binds() && QByteArray(c.name) == "read-only folder") {
            ADD_FAILURE() << "can't make file modes bind";
            continue;
        }
        c.break_();

        addEntry(u"You:"_s, u"first"_s);
        addEntry(u"Assistant:"_s, u"second"_s);

        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(u"The conversation could not be saved.\r\r"_s)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].endsWith(QLatin1String(c.reason))) << messages[0].toStdString();
        EXPECT_EQ(Ui::Text(MainWin::instance().Status), u"The conversation could not be saved."_s);
        EXPECT_FALSE(Globals::CurrentConversation.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(conversations::appDataFolder() + u"/outside"_s));

        c.mend();
        if (Globals::CurrentConversation != startName()) {
            messages.clear();
            continue;
        }
        addEntry(u"You:"_s, u"third"_s);
        // The file was never written: it starts with the whole chat so far.
        EXPECT_EQ(readFile(conversationPath(startName())),
                  QByteArray("You:    \rfirst\r\rAssistant:    \rsecond\r\rYou:    \rthird\r\r"));
        EXPECT_EQ(takeMessages().size(), 1);
    }
}

// While conversations can't be written the status line keeps saying so, also after an answer empties it, and
// quitting says it once more; once a write works again, both are gone.
TEST_F(ConversationFilesTest, AConversationThatCantBeSavedIsNotedUntilQuit)
{
    startRow();
    Globals::CurrentConversation = u"../outside"_s; // a name that can't be written
    addEntry(u"You:"_s, u"first"_s);
    ASSERT_EQ(takeMessages().size(), 1);
    QLabel* status = MainWin::instance().Status;
    const QString note = u"The conversation could not be saved."_s;
    EXPECT_EQ(Ui::Text(status), note);

    Globals::ParseResponse("An answer");
    EXPECT_TRUE(Globals::ConversationHistory.contains(u"An answer"_s));
    EXPECT_EQ(Ui::Text(status), note);
    EXPECT_TRUE(takeMessages().isEmpty()); // the box came once

    Globals::QuitProgram();
    const QStringList atQuit = takeMessages();
    ASSERT_EQ(atQuit.size(), 1);
    EXPECT_TRUE(atQuit[0].startsWith(u"The last conversation could not be saved and is lost when Orvane quits.\r\r"_s))
        << atQuit[0].toStdString();

    Globals::CurrentConversation = startName();
    addEntry(u"You:"_s, u"second"_s);
    Globals::ParseResponse("Another answer");
    EXPECT_EQ(Ui::Text(status), QString());
    Globals::QuitProgram();
    EXPECT_TRUE(takeMessages().isEmpty());
}

// A conversation whose file is replaced by a link while it goes on loses nothing, so there is nothing to tell:
// no box, no note on the status line and none at quit; the link's target is never written.
TEST_F(ConversationFilesTest, AConversationFileReplacedByALinkIsTakenOverSilently)
{
    addEntry(u"You:"_s, u"first"_s);
    addEntry(u"Assistant:"_s, u"second"_s);
    const QString outside = prefsFolder() + u"/outside"_s;
    {
        QFile target(outside);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::remove(conversationPath(startName())));
    ASSERT_TRUE(QFile::link(outside, conversationPath(startName())));

    addEntry(u"You:"_s, u"third"_s);
    addEntry(u"Assistant:"_s, u"fourth"_s);

    EXPECT_EQ(readFile(conversationPath(startName() + u".2"_s)),
              QByteArray("You:    \rfirst\r\rAssistant:    \rsecond\r\rYou:    \rthird\r\rAssistant:    \rfourth\r\r"));
    EXPECT_EQ(readFile(outside), QByteArray());
    EXPECT_TRUE(QFileInfo(conversationPath(startName())).isSymLink());
    EXPECT_EQ(Ui::Text(MainWin::instance().Status), QString());
    Globals::QuitProgram();
    EXPECT_TRUE(takeMessages().isEmpty());
}
