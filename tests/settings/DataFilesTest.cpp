#include "OrvaneTest.h"

#include "platform/Paths.h"
#include "settings/SettingsGlobals.h"
#include "settings/core/DataFolders.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

using namespace Qt::Literals::StringLiterals;

namespace {
class DataFilesTest : public OrvaneTest {};
} // namespace

// A folder that can't be made is shown once, in the core's words; the config file then fails without a box.
TEST_F(DataFilesTest, UnusableFolderIsShownOnce)
{
    QFile blocker(prefsFolder() + u"/blocker"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString prefs = prefsFolder() + u"/blocker/prefs"_s;
    Paths::setPreferencesFolderForTests(prefs);
    EXPECT_FALSE(Globals::CreateAppDataDirectories());
    EXPECT_FALSE(Globals::CreateConfigFile());
    EXPECT_EQ(takeMessages(), QStringList{u"Orvane could not create the folder \""_s + prefs + u"\"."_s});
}

// A rewrite that can't be put in place is shown in a box that names the file.
TEST_F(DataFilesTest, FailedRewriteIsShown)
{
    ASSERT_TRUE(Globals::CreateAppDataDirectories());
    // A folder on another file system: the final rename can't cross it.
    QTemporaryDir elsewhere(u"/dev/shm/orvane-test-XXXXXX"_s);
    if (!elsewhere.isValid() ||
        QStorageInfo(elsewhere.path()).device() == QStorageInfo(DataFolders::appDataFolder()).device())
        GTEST_SKIP() << "no second file system to rename across";
    const QString original = elsewhere.path() + u"/config"_s;
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(DataFolders::newConfigContents());
    file.close();
    Globals::WriteToFileByLine(original, elsewhere.path(), u"#201812"_s, 4);
    const QStringList shown = takeMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(u"Orvane could not rewrite \""_s + original + u"\":\r"_s))
        << shown[0].toStdString();
}
