#include "SettingsTestSupport.h"

#include "FakeKeychain.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingsGlobals.h"

#include <QLineEdit>

using namespace settings;
using namespace Qt::Literals::StringLiterals;

namespace {
const QString ENTRY = u"apiKey"_s;
const QString SAVE_FAILED =
    u"The API key could not be saved in the system keyring. It will be used until Orvane quits."_s;
const QString MOVE_FAILED =
    u"The API key could not be moved into the system keyring, so it stays in the preferences file for now."_s;
} // namespace

using ApiKeyTest = SettingsTest;

// The key comes from the keyring; the file never holds it.
TEST_F(ApiKeyTest, StartTakesTheKeyFromTheKeyring)
{
    keychain->entries.insert(ENTRY, u"sk-stored"_s);
    start();
    EXPECT_EQ(Globals::APIKey, u"sk-stored"_s);
    EXPECT_EQ(fileKey(), QString());
    EXPECT_EQ(keychain->calls, QStringList{u"read apiKey"_s});
}

// A key an older version left in the file moves into the keyring at start-up, and only then leaves the file;
// every other line stays as it was.
TEST_F(ApiKeyTest, OldFileKeyMovesIntoTheKeyring)
{
    writePrefs(oldFile("sk-old"));
    start();
    EXPECT_EQ(Globals::APIKey, u"sk-old"_s);
    EXPECT_EQ(keychain->entries.value(ENTRY), u"sk-old"_s);
    EXPECT_EQ(prefsBytes(), oldFile(""));
    EXPECT_TRUE(messages.isEmpty());
}

// Without a keyring the old key is used and stays where it is, and the user is told.
TEST_F(ApiKeyTest, OldFileKeyStaysWhenTheKeyringCantTakeIt)
{
    keychain->mode = FakeKeychain::Mode::Unavailable;
    writePrefs(oldFile("sk-old"));
    start();
    EXPECT_EQ(Globals::APIKey, u"sk-old"_s);
    EXPECT_EQ(prefsBytes(), oldFile("sk-old"));
    EXPECT_EQ(takeMessages(), QStringList{MOVE_FAILED});

    // A later save keeps that line as it is and writes no other key in the clear.
    saveWithKey(u"sk-typed"_s);
    EXPECT_EQ(fileKey(), u"sk-old"_s);
    EXPECT_TRUE(nowhereOnDisk(u"sk-typed"_s));
    EXPECT_EQ(Globals::APIKey, u"sk-typed"_s);
    EXPECT_EQ(takeMessages(), QStringList{SAVE_FAILED});
}

// The keyring's entry wins over a stale copy in the file, which is then emptied.
TEST_F(ApiKeyTest, KeyringEntryWinsOverAnOldFileKey)
{
    keychain->entries.insert(ENTRY, u"sk-stored"_s);
    writePrefs(oldFile("sk-old"));
    start();
    EXPECT_EQ(Globals::APIKey, u"sk-stored"_s);
    EXPECT_EQ(keychain->entries.value(ENTRY), u"sk-stored"_s);
    EXPECT_EQ(fileKey(), QString());
}

// What a save does with the key field, by what was known before.
TEST_F(ApiKeyTest, SaveStoresReplacesOrRemovesTheKey)
{
    struct Case {
        const char* name;
        const char* stored; // nullptr: no entry
        FakeKeychain::Mode mode;
        const char* field;
        const char* storedAfter; // nullptr: no entry
        QStringList callsAfterRead;
        QStringList messages;
        // The keyring answers only after the one-second start-up step and the save (an unlock prompt).
        bool answersLate = false;
        const char* keyAfter = nullptr; // nullptr: the field's text
    };
    const Case cases[] = {
        {"new key", nullptr, FakeKeychain::Mode::Working, "sk-new", "sk-new", {u"write apiKey"_s}, {}},
        {"changed key", "sk-old", FakeKeychain::Mode::Working, "sk-new", "sk-new", {u"write apiKey"_s}, {}},
        {"same key", "sk-old", FakeKeychain::Mode::Working, "sk-old", "sk-old", {}, {}},
        {"cleared key", "sk-old", FakeKeychain::Mode::Working, "", nullptr, {u"remove apiKey"_s}, {}},
        // A locked keyring reads as "no entry": the empty field must not cost the user the stored key.
        {"locked keyring, empty field", "sk-old", FakeKeychain::Mode::Locked, "", "sk-old", {}, {}},
        {"no keyring, new key",
         nullptr,
         FakeKeychain::Mode::Unavailable,
         "sk-new",
         nullptr,
         {u"write apiKey"_s},
         {SAVE_FAILED}},
        // A save that left the field alone (the theme, say) keeps the key that comes after it.
        {"late answer, field left alone", "sk-old", FakeKeychain::Mode::Working, "", "sk-old", {}, {}, true, "sk-old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quit();
        QFile::remove(prefsPath());
        keychain->entries.clear();
        if (c.stored)
            keychain->entries.insert(ENTRY, QString::fromLatin1(c.stored));
        keychain->mode = c.mode;
        keychain->calls.clear();
        messages.clear();
        if (c.answersLate) {
            openMainWindow().StartupTimer_Action();
        } else {
            start();
        }
        saveWithKey(QString::fromLatin1(c.field));
        const QString keyAfter = QString::fromLatin1(c.keyAfter ? c.keyAfter : c.field);

        EXPECT_EQ(keychain->calls.mid(1), c.callsAfterRead);
        if (c.storedAfter)
            EXPECT_EQ(keychain->entries.value(ENTRY), QString::fromLatin1(c.storedAfter));
        else
            EXPECT_FALSE(keychain->entries.contains(ENTRY));
        EXPECT_EQ(Globals::APIKey, keyAfter);
        EXPECT_EQ(PreferencesWindow::instance().APIKeyInput->text(), keyAfter);
        EXPECT_EQ(fileKey(), QString());
        EXPECT_TRUE(nowhereOnDisk(u"sk-new"_s));
        EXPECT_EQ(takeMessages(), c.messages);
    }
}

// A saved key is there again after a restart, and still not in the file.
TEST_F(ApiKeyTest, SavedKeyIsBackAfterARestart)
{
    start();
    saveWithKey(u"sk-saved"_s);
    restart();
    EXPECT_EQ(Globals::APIKey, u"sk-saved"_s);
    EXPECT_TRUE(nowhereOnDisk(u"sk-saved"_s));
}

// An answer from the keyring that comes after the user saved can't undo the save.
TEST_F(ApiKeyTest, LateStartupAnswerDoesNotUndoASave)
{
    keychain->entries.insert(ENTRY, u"sk-stored"_s);
    openMainWindow(); // reads the file; the keyring has not answered yet
    saveWithKey(u"sk-new"_s);
    EXPECT_EQ(Globals::APIKey, u"sk-new"_s);
    EXPECT_EQ(keychain->entries.value(ENTRY), u"sk-new"_s);
}

// A key that arrives after the window was filled at start-up shows in the (masked) key field.
TEST_F(ApiKeyTest, LateKeyReachesTheKeyField)
{
    keychain->entries.insert(ENTRY, u"sk-stored"_s);
    openMainWindow();
    Globals::AppValidationDone = true;
    Globals::SetDefaultPrefs();
    QLineEdit* field = PreferencesWindow::instance().APIKeyInput;
    EXPECT_EQ(field->text(), QString());
    drainEvents();
    EXPECT_EQ(field->text(), u"sk-stored"_s);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
}
