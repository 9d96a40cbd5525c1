// These run against a real Secret Service on a private session bus (tests/support/with-keyring).
#include "../settings/SettingsTestSupport.h"

#include "platform/Keychain.h"

#include <QDir>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace {

// Set once this process has talked to the session bus; its address can't change after that.
bool s_busUsed = false;

// What another program finds in the keyring under the program's entry.
QString lookUpWithSecretTool()
{
    QProcess tool;
    tool.start(u"secret-tool"_s,
               {u"lookup"_s, u"server"_s, u"Orvane"_s, u"user"_s, u"apiKey"_s, u"type"_s, u"plaintext"_s});
    if (!tool.waitForFinished(ProgramDeadlineMs))
        return u"<secret-tool did not finish>"_s;
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace

class KeyringTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        if (qEnvironmentVariableIsEmpty("ORVANE_KEYRING_SESSION"))
            GTEST_SKIP() << "needs the private keyring session of tests/support/with-keyring";
        Keychain::setBackendForTests(nullptr); // the Secret Service itself
        s_busUsed = true;
    }
};

// A key saved in Settings is in the keyring where other programs find it, never in the file, and comes
// back at the next start.
TEST_F(KeyringTest, SavedKeyLivesInTheKeyring)
{
    start();
    saveWithKey(u"sk-real-keyring"_s);
    ASSERT_TRUE(waitUntil([] { return lookUpWithSecretTool() == u"sk-real-keyring"_s; }));
    EXPECT_EQ(fileKey(), QString());
    EXPECT_TRUE(nowhereOnDisk(u"sk-real-keyring"_s));

    restart();
    ASSERT_TRUE(waitUntil([] { return Globals::APIKey == u"sk-real-keyring"_s; }));

    // Clearing the field removes the entry.
    saveWithKey(QString());
    EXPECT_TRUE(waitUntil([] { return lookUpWithSecretTool().isEmpty(); }));
    EXPECT_TRUE(messages.isEmpty());
}

// An old file's key moves into the keyring at start-up and leaves the file.
TEST_F(KeyringTest, OldFileKeyIsMovedAtStartup)
{
    writePrefs(oldFile("sk-from-old-file"));
    start();
    ASSERT_TRUE(waitUntil([this] { return fileKey().isEmpty(); }));
    EXPECT_EQ(lookUpWithSecretTool(), u"sk-from-old-file"_s);
    EXPECT_EQ(Globals::APIKey, u"sk-from-old-file"_s);
    EXPECT_EQ(prefsBytes(), oldFile(""));
}

class NoSecretServiceTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        if (qEnvironmentVariableIsEmpty("ORVANE_KEYRING_SESSION"))
            GTEST_SKIP() << "needs the temporary home of tests/support/with-keyring";
        if (s_busUsed)
            GTEST_SKIP() << "this process has already connected to the session bus";
        m_bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvane-test-bus");
        Keychain::setBackendForTests(nullptr);
    }
    void TearDown() override
    {
        if (!m_bus.isNull())
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus);
        SettingsTest::TearDown();
    }

private:
    QByteArray m_bus;
};

// With no Secret Service to reach, the key is used for this run only, written nowhere, and the user is told.
TEST_F(NoSecretServiceTest, KeyIsNeverWrittenAnywhere)
{
    start();
    saveWithKey(u"sk-nowhere"_s);
    EXPECT_TRUE(waitUntil([this] { return !messages.isEmpty(); }));
    EXPECT_EQ(takeMessages(),
              QStringList{u"The API key could not be saved in the system keyring. It will be used until "
                          "Orvane quits."_s});
    EXPECT_EQ(Globals::APIKey, u"sk-nowhere"_s);
    EXPECT_EQ(fileKey(), QString());
    EXPECT_TRUE(nowhereOnDisk(u"sk-nowhere"_s));
    EXPECT_TRUE(nowhereUnder(QDir::homePath(), u"sk-nowhere"_s));
}
