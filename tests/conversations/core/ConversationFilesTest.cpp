// The conversation files' steps on their own: names, appends and reads, and what they hand back.
#include "ConversationFixture.h"

#include "conversations/core/ConversationFiles.h"
#include "conversations/core/ConversationList.h"
#include "conversations/core/SavedChat.h"
#include "platform/BackgroundWrites.h"
#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <functional>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {
class ConversationFilesCoreTest : public ConversationTest {};
} // namespace

// Every charset's file holds what Python's codec for that Mac encoding makes of the same text; what the
// charset can't hold is handed back with every entry that loses it, for the chat to tell.
TEST_F(ConversationFilesCoreTest, EncodingsAgreeWithPythonCodecs)
{
    struct Case {
        const char* charset;
        const char* codec;
        QString text;
        QString lost; // the characters the file got as "?"
    };
    const Case cases[] = {
        {"", "mac_roman", u"\u00e9\u00f1\u00fc\u00df\u2122\u00a9 \u00bf\u00a1 \u03c0 \u4e00 \u4e00"_s, u"\u4e00"_s},
        {"Japanese", "shift_jis", u"\u65e5\u672c\u8a9e \uff76\uff85 \u00e9 \u0150 \u00e9"_s, u"\u00e9\u0150"_s},
        {"cyrillic", "mac_cyrillic", u"\u041f\u0440\u0438\u0432\u0435\u0442 \u0451\u0416 \u00e9"_s, u"\u00e9"_s},
        {"Central European", "mac_latin2", u"\u010d\u0161\u017e \u0141\u00f3d\u017a \u00df \u65e5"_s, u"\u65e5"_s},
        {"Japanese", "shift_jis", u"\u65e5\u672c \u30c6\u30b9\u30c8 ok?"_s, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        startRow();
        Globals::UserCharset = QLatin1String(c.charset);
        const QString entry = u"You:    \r"_s + c.text + u"\r\r"_s;
        const QByteArray expected = pythonEncode(entry, c.codec);

        const conversations::AppendedEntry first = conversations::appendConversationEntry(entry);

        EXPECT_EQ(first.failure, QString());
        EXPECT_EQ(readFile(conversationPath(startName())), expected);
        EXPECT_EQ(first.lost, c.lost);
        // Every entry hands back its own: telling is the chat's, once per exchange.
        EXPECT_EQ(conversations::appendConversationEntry(entry).lost, c.lost);
    }
}

// Names use one fixed day-first 24-hour form whatever the user's locale, and the slugs undo each other.
TEST_F(ConversationFilesCoreTest, DateTimeTextAndSlugs)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Slovenian, QLocale::Slovenia));
    EXPECT_EQ(Globals::GetShortDateTime(), u"15/12/2026 15:30:00"_s);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    clock.set(QDateTime(QDate(2027, 1, 5), QTime(9, 5, 7)));
    EXPECT_EQ(Globals::GetShortDateTime(), u"05/01/2027 09:05:07"_s);
    QLocale::setDefault(before);

    const struct {
        QString text;
        QString slug;
    } cases[] = {
        {u"15/12/2026 15:30:00"_s, u"15-12-2026_15+30+00"_s},
        {u"12/15/26 3:15:42 PM"_s, u"12-15-26_3+15+42_PM"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Globals::SlugifyDateTime(c.text), c.slug);
        EXPECT_EQ(Globals::SlugifyReverseDateTime(c.slug), c.text);
    }
}

// A file over 8 MiB is refused, with what to tell the user, before it is held whole; one of exactly 8 MiB is
// read. LFs are dropped, CRs kept, Mac Roman decoded. A missing file, a folder, a FIFO (never waited on) and
// a link (never followed) read as nothing, with nothing to tell.
TEST_F(ConversationFilesCoreTest, ReadingAConversationFile)
{
    const QString path = prefsFolder() + u"/conversation"_s;
    const QByteArray head("You:    \r\nCaf\x8e\r\n\r\n");
    const struct {
        const char* name;
        qint64 size;
        bool refused;
    } cases[] = {
        {"at the limit", 8'388'608, false},
        {"one byte over", 8'388'609, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(head + QByteArray(c.size - head.size(), 'a'));
        file.close();

        const conversations::ConversationBytes read = conversations::readConversationBytes(path);

        if (c.refused) {
            EXPECT_TRUE(read.bytes.isEmpty());
            EXPECT_EQ(read.problem, u"This conversation is too large to open safely."_s);
        } else {
            EXPECT_EQ(read.problem, QString());
            const QString text = conversations::storedConversationText(read.bytes, u"Western"_s);
            EXPECT_EQ(text.size(), c.size - 3);
            EXPECT_EQ(text.left(13), u"You:    \rCaf\u00e9"_s);
            EXPECT_EQ(text.mid(13, 3), u"\r\ra"_s);
        }
    }

    const QString fifo = prefsFolder() + u"/fifo"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = prefsFolder() + u"/link"_s;
    ASSERT_TRUE(QFile::resize(path, 10));
    ASSERT_TRUE(QFile::link(path, link));
    for (const QString& nothing : {prefsFolder() + u"/missing"_s, QString(), prefsFolder(), fifo, link}) {
        SCOPED_TRACE(nothing.toStdString());
        const conversations::ConversationBytes read = conversations::readConversationBytes(nothing);
        EXPECT_TRUE(read.bytes.isEmpty());
        EXPECT_EQ(read.problem, QString());
    }
}

// An entry that can't be written is handed back with the file and the reason, and nothing is told about
// characters; the next entry that can be written lands.
TEST_F(ConversationFilesCoreTest, AWriteFailureIsHandedBack)
{
    const struct {
        const char* name;
        QString conversation;
        std::function<void()> break_;
        QString reason;
    } cases[] = {
        {"a name that is no file name", u"../outside"_s, [] {}, u"The name can't be used for a file."_s},
        {"a file where the folder goes", QString(),
         [] {
             ASSERT_TRUE(QDir().mkpath(conversations::appDataFolder()));
             QFile f(conversations::conversationsFolder());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         u"File exists"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRow();
        Globals::CurrentConversation = c.conversation;
        c.break_();

        const conversations::AppendedEntry appended = conversations::appendConversationEntry(u"You:    \r\u4e00\r\r"_s);

        const QString name = c.conversation.isEmpty() ? startName() : c.conversation;
        EXPECT_EQ(appended.path, conversationPath(name));
        EXPECT_EQ(appended.failure, c.reason);
        EXPECT_EQ(appended.lost, QString());
        EXPECT_FALSE(QFileInfo::exists(conversations::appDataFolder() + u"/outside"_s));
    }
    QFile::remove(conversations::conversationsFolder());
    const conversations::AppendedEntry appended = conversations::appendConversationEntry(u"You:    \rhi\r\r"_s);
    EXPECT_EQ(appended.failure, QString());
    EXPECT_EQ(readFile(conversationPath(startName())), QByteArray("You:    \rhi\r\r"));
}

// Conversations started within the same second, here or by another instance on the same folder, each get a
// file and an index entry of their own: the clock's name, then that name with ".2", ".3"... The browser lists
// them all under the same date, the newest first, each with its own words.
TEST_F(ConversationFilesCoreTest, ConversationsStartedInTheSameSecondHaveFilesOfTheirOwn)
{
    const auto startConversation = [](const QString& words) {
        Globals::CurrentConversation.clear();
        Globals::ConversationHistory.clear();
        return conversations::appendConversationEntry(u"You:    \r"_s + words + u"\r\r"_s);
    };
    EXPECT_EQ(startConversation(u"first chat"_s).failure, QString());
    EXPECT_EQ(conversations::appendConversationEntry(u"Assistant:    \rfirst answer\r\r"_s).failure, QString());
    // Don't Save, New Chat, and the next chat within the same second.
    EXPECT_EQ(startConversation(u"second chat"_s).failure, QString());
    EXPECT_EQ(Globals::CurrentConversation, startName() + u".2"_s);
    // Another instance took the next name first.
    ASSERT_TRUE(QFile(conversationPath(startName() + u".3"_s)).open(QIODevice::WriteOnly));
    const conversations::AppendedEntry third = startConversation(u"third chat"_s);
    EXPECT_EQ(third.failure, QString());
    EXPECT_EQ(third.path, conversationPath(startName() + u".4"_s));

    EXPECT_EQ(readFile(conversationPath(startName())),
              QByteArray("You:    \rfirst chat\r\rAssistant:    \rfirst answer\r\r"));
    EXPECT_EQ(readFile(conversationPath(startName() + u".2"_s)), QByteArray("You:    \rsecond chat\r\r"));
    EXPECT_EQ(readFile(conversationPath(startName() + u".3"_s)), QByteArray());
    EXPECT_EQ(readFile(conversationPath(startName() + u".4"_s)), QByteArray("You:    \rthird chat\r\r"));

    const conversations::ConversationPage page = conversations::storedConversationsPage({});
    QStringList rows;
    for (const conversations::ConversationRow& row : page.rows)
        rows.append(row.hidden + u" = "_s + row.text);
    const QString date = u"2026-12-15 3:30:00 PM"_s;
    EXPECT_EQ(rows, (QStringList{
                        startName() + u".4 = "_s + date + u" - third chat..."_s,
                        startName() + u".3 = "_s + date,
                        startName() + u".2 = "_s + date + u" - second chat..."_s,
                        startName() + u" = "_s + date + u" - first chat..."_s,
                    }));
    BackgroundWrites::settle();
    for (const QString& name : {startName(), startName() + u".2"_s, startName() + u".4"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(Files::isPlainFile(previewPath(name)));
    }
}

// A conversation whose file is replaced while the chat goes on (by a link to a file elsewhere, a folder or a
// FIFO) is never written through and loses nothing: the next entry claims a file of its own, with the whole
// transcript, and later entries follow it there. What holds the old name stays as it was, and the browser
// lists the conversation once, under its new name, with its own words.
TEST_F(ConversationFilesCoreTest, AConversationFileReplacedWhileTheChatGoesOnIsTakenOverWhole)
{
    const struct {
        const char* name;
        bool sameSecond; // another conversation of the same second had the clock's name
        std::function<void(const QString& path, const QString& outside)> replace;
        std::function<bool(const QString& path)> left; // whatever holds the old name is still there, untouched
    } cases[] = {
        {"a link", false, [](const QString& path, const QString& outside) { ASSERT_TRUE(QFile::link(outside, path)); },
         [](const QString& path) { return QFileInfo(path).isSymLink(); }},
        {"a link at a name with a count", true,
         [](const QString& path, const QString& outside) { ASSERT_TRUE(QFile::link(outside, path)); },
         [](const QString& path) { return QFileInfo(path).isSymLink(); }},
        {"a dangling link", false,
         [](const QString& path, const QString& outside) { ASSERT_TRUE(QFile::link(outside + u".none"_s, path)); },
         [](const QString& path) { return QFileInfo(path).isSymLink(); }},
        {"a folder", false, [](const QString& path, const QString&) { ASSERT_TRUE(QDir().mkdir(path)); },
         [](const QString& path) { return QFileInfo(path).isDir() && QDir(path).isEmpty(); }},
        {"a FIFO", false,
         [](const QString& path, const QString&) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         [](const QString& path) {
             struct stat info {};
             return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRow();
        QStringList before; // what is there before this conversation
        if (c.sameSecond) {
            ASSERT_EQ(conversations::appendConversationEntry(u"You:    \rearlier chat\r\r"_s).failure, QString());
            Globals::CurrentConversation.clear();
            before.append(startName());
        }
        const QString name = c.sameSecond ? startName() + u".2"_s : startName();
        const QString taken = c.sameSecond ? startName() + u".3"_s : startName() + u".2"_s;
        const auto say = [](const QString& entry) {
            const conversations::AppendedEntry appended = conversations::appendConversationEntry(entry);
            Globals::ConversationHistory += entry;
            return appended;
        };
        ASSERT_EQ(say(u"You:    \rhello\r\r"_s).failure, QString());
        ASSERT_EQ(say(u"Assistant:    \rhi\r\r"_s).failure, QString());
        ASSERT_EQ(Globals::CurrentConversation, name);
        BackgroundWrites::settle();
        ASSERT_TRUE(Files::isPlainFile(previewPath(name)));
        const QString outside = prefsFolder() + u"/outside"_s;
        {
            QFile target(outside);
            ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(target.write("13 bytes here"), 13);
        }
        ASSERT_TRUE(QFile::remove(conversationPath(name)));
        c.replace(conversationPath(name), outside);

        const conversations::AppendedEntry moved = say(u"You:    \rstill there?\r\r"_s);
        EXPECT_EQ(moved.failure, QString());
        EXPECT_EQ(moved.path, conversationPath(taken));
        EXPECT_EQ(Globals::CurrentConversation, taken);
        EXPECT_EQ(say(u"Assistant:    \ryes\r\r"_s).path, conversationPath(taken));

        EXPECT_EQ(
            readFile(conversationPath(taken)),
            QByteArray("You:    \rhello\r\rAssistant:    \rhi\r\rYou:    \rstill there?\r\rAssistant:    \ryes\r\r"));
        EXPECT_EQ(readFile(outside), QByteArray("13 bytes here"));
        EXPECT_TRUE(c.left(conversationPath(name)));
        // The old name's words are gone with its file, the new name has its own; the browser lists what can
        // be opened, and only that.
        const conversations::ConversationPage page = conversations::storedConversationsPage({});
        BackgroundWrites::settle();
        EXPECT_FALSE(QFileInfo::exists(previewPath(name)));
        EXPECT_TRUE(Files::isPlainFile(previewPath(taken)));
        QStringList rows;
        for (const conversations::ConversationRow& row : page.rows)
            rows.append(row.hidden + u" = "_s + row.text);
        QStringList expected{taken + u" = 2026-12-15 3:30:00 PM - hello..."_s};
        for (const QString& earlier : before)
            expected.append(earlier + u" = 2026-12-15 3:30:00 PM - earlier chat..."_s);
        EXPECT_EQ(rows, expected);
    }
}

// A conversation whose file is gone while it goes on (deleted, or never written because the disk was full)
// gets it back at the next entry, claimed afresh, with the whole transcript so far: nothing said is missing.
// A claim whose first write fails leaves no empty file.
TEST_F(ConversationFilesCoreTest, AConversationWhoseFileIsGoneGetsItBackWhole)
{
    ASSERT_EQ(conversations::appendConversationEntry(u"You:    \rone\r\r"_s).failure, QString());
    Globals::ConversationHistory = u"You:    \rone\r\r"_s;
    ASSERT_TRUE(QFile::remove(conversationPath(startName())));
    {
        Files::ScopedFullDisk full;
        EXPECT_EQ(conversations::appendConversationEntry(u"Assistant:    \rtwo\r\r"_s).failure,
                  u"No space left on device"_s);
        EXPECT_EQ(Globals::CurrentConversation, startName());
        EXPECT_TRUE(conversationNames().isEmpty());
    }
    Globals::ConversationHistory += u"Assistant:    \rtwo\r\r"_s;

    EXPECT_EQ(conversations::appendConversationEntry(u"You:    \rthree\r\r"_s).failure, QString());
    EXPECT_EQ(readFile(conversationPath(startName())),
              QByteArray("You:    \rone\r\rAssistant:    \rtwo\r\rYou:    \rthree\r\r"));
    EXPECT_EQ(conversationNames(), QStringList{startName()});
}
