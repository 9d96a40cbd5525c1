#include "OrvaneTest.h"

#include "platform/Paths.h"
#include "settings/core/DataFolders.h"
#include "settings/core/LineFile.h"
#include "settings/core/SettingsCoreGlobals.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

class DataFoldersTest : public OrvaneTest {
protected:
    QString data() const { return prefsFolder() + u"/OVX Data"_s; }
    QString config() const { return data() + u"/config"_s; }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

QByteArray lines(std::initializer_list<const char*> texts)
{
    QByteArray out;
    for (const char* t : texts)
        out += QByteArray(t) + '\n';
    return out;
}

} // namespace

// A first start makes both folders and the 81-line config, byte for byte.
TEST_F(DataFoldersTest, FirstStartWritesTheConfigFile)
{
    const DataFolders::Outcome folders = DataFolders::createFolders();
    EXPECT_TRUE(folders.done);
    EXPECT_EQ(folders.problem, QString());
    const DataFolders::Outcome file = DataFolders::createConfigFile();
    EXPECT_TRUE(file.done);
    EXPECT_EQ(file.problem, QString());
    EXPECT_TRUE(QFileInfo(data() + u"/Temp Data"_s).isDir());
    const QByteArray golden = readFile(QString::fromUtf8(ORVANE_TEST_DATA "/config.golden"));
    ASSERT_EQ(golden.size(), 336);
    EXPECT_EQ(readFile(config()), golden);
    EXPECT_EQ(QFileInfo(data()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

// A later start never touches an existing config, even an empty one, and brings back a missing "Temp Data".
TEST_F(DataFoldersTest, LaterStartKeepsTheConfigAndRecreatesTempData)
{
    ASSERT_TRUE(QDir().mkpath(data()));
    write(config(), "");
    EXPECT_TRUE(DataFolders::createFolders().done);
    EXPECT_TRUE(DataFolders::createConfigFile().done);
    EXPECT_TRUE(QFileInfo(data() + u"/Temp Data"_s).isDir());
    EXPECT_EQ(QFileInfo(config()).size(), 0);
}

// A folder that can't be made is the problem to tell, named; the config file then isn't attempted and has
// nothing to add.
TEST_F(DataFoldersTest, UnusableFolderIsTheProblem)
{
    write(prefsFolder() + u"/blocker"_s, "a file, not a folder");
    ASSERT_TRUE(QDir().mkpath(prefsFolder() + u"/taken"_s));
    write(prefsFolder() + u"/taken/OVX Data"_s, "a file, not a folder");
    struct Case {
        const char* name;
        QString prefs;
        QString named;
    };
    const Case cases[] = {
        {"preferences folder", prefsFolder() + u"/blocker/prefs"_s, u"blocker/prefs\"."_s},
        {"data folder", prefsFolder() + u"/taken"_s, u"taken/OVX Data\".\r\rConversations"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Paths::setPreferencesFolderForTests(c.prefs);
        const DataFolders::Outcome folders = DataFolders::createFolders();
        EXPECT_FALSE(folders.done);
        EXPECT_TRUE(folders.problem.contains(c.named)) << folders.problem.toStdString();
        const DataFolders::Outcome file = DataFolders::createConfigFile();
        EXPECT_FALSE(file.done);
        EXPECT_EQ(file.problem, QString());
    }
}

// Line n of a stream, whatever its line ends: at most 49 lines are read.
TEST_F(DataFoldersTest, ReadFileByLine)
{
    const QString limit = u"Couldn't find specified line, and reached search limit"_s;
    const QByteArray config81 = DataFolders::newConfigContents();
    struct Case {
        const char* name;
        QByteArray text;
        int n;
        QString expected;
    };
    const Case cases[] = {
        {"line 4", config81, 4, u"#202401"_s},     {"line 49", config81, 49, u"_p:"_s},
        {"line 50", config81, 50, limit},          {"line 0", config81, 0, limit},
        {"past a short file", "a\nb\nc\n", 5, {}}, {"line 0 of a short file", "a\nb\n", 0, {}},
        {"no final line end", "a\nb", 2, u"b"_s},  {"empty line", "a\n\nc\n", 2, {}},
    };
    for (const auto& c : cases) {
        for (const char* end : {"\n", "\r", "\r\n"}) {
            SCOPED_TRACE(std::string(c.name) + (end[0] == '\n' ? " LF" : end[1] ? " CRLF" : " CR"));
            QByteArray text = c.text;
            text.replace("\n", end);
            QBuffer buffer(&text);
            ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
            LineReader reader(buffer);
            EXPECT_EQ(Globals::ReadFileByLine(reader, c.n), c.expected);
            EXPECT_TRUE(buffer.isOpen());
        }
    }
}

// Rewriting line n: only that line changes; a short file is padded; nothing happens for n < 1 or a
// missing file; a leftover scratch file goes first.
TEST_F(DataFoldersTest, RewriteLine)
{
    ASSERT_TRUE(DataFolders::createFolders().done);
    QByteArray config81 = DataFolders::newConfigContents();
    QByteArray changed81 = config81;
    changed81.replace("#202401", "#201812");
    struct Case {
        const char* name;
        QByteArray before;
        int n;
        QByteArray after;
    };
    const Case cases[] = {
        {"81 lines, line 4", config81, 4, changed81},
        {"2 lines, line 4", lines({"old1", "old2"}), 4, lines({"old1", "old2", "_p:", "#201812"})},
        {"2 lines, line 3", lines({"old1", "old2"}), 3, lines({"old1", "old2", "#201812"})},
        {"line 0", lines({"old1", "old2"}), 0, lines({"old1", "old2"})},
        {"CR line ends", "a\rb\rc", 2, lines({"a", "#201812", "c"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(config(), c.before);
        write(data() + u"/Temp Data/temp.txt"_s, "leftover");
        EXPECT_EQ(LineFile::rewriteLine(config(), data(), u"#201812"_s, c.n), QString());
        EXPECT_EQ(readFile(config()), c.after);
        EXPECT_FALSE(QFile::exists(data() + u"/Temp Data/temp.txt"_s));
    }

    EXPECT_EQ(LineFile::rewriteLine(data() + u"/missing"_s, data(), u"x"_s, 1), QString());
    EXPECT_FALSE(QFile::exists(data() + u"/missing"_s));
}

// When the copy can't be put in place the original stays whole and the failure is the problem to tell.
TEST_F(DataFoldersTest, FailedRewriteKeepsTheOriginal)
{
    ASSERT_TRUE(DataFolders::createFolders().done);
    // A folder on another file system: the final rename can't cross it.
    QTemporaryDir elsewhere(u"/dev/shm/orvane-test-XXXXXX"_s);
    if (!elsewhere.isValid() || QStorageInfo(elsewhere.path()).device() == QStorageInfo(data()).device())
        GTEST_SKIP() << "no second file system to rename across";
    const QString original = elsewhere.path() + u"/config"_s;
    write(original, DataFolders::newConfigContents());
    const QString problem = LineFile::rewriteLine(original, elsewhere.path(), u"#201812"_s, 4);
    EXPECT_TRUE(problem.startsWith(u"Orvane could not rewrite \""_s + original + u"\":\r"_s)) << problem.toStdString();
    EXPECT_EQ(readFile(original), DataFolders::newConfigContents());
    EXPECT_FALSE(QFile::exists(data() + u"/Temp Data/temp.txt"_s));
}
