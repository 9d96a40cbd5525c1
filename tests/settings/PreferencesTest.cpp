#include "SettingsTestSupport.h"

#include "platform/BackgroundWrites.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingsGlobals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace settings;
using namespace Qt::Literals::StringLiterals;

// The first start writes the 21 pairs of a new file, private to the user, and they give the first settings.
TEST_F(SettingsTest, FirstStartCreatesTheFileWithItsDefaults)
{
    start();
    expectMatchesGolden(prefsBytes(), u"new-file.golden"_s);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(prefsPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QStringList expected{
        u"CurrentProxyServer="_s,
        u"CurrentUserEmail="_s,
        u"CurrentAiModel=gpt-5.6-luna"_s,
        u"UseEnterAsSend="_s,
        u"UserPersonality=Default"_s,
        u"EnableSpeakResponse=False"_s,
        u"MaxTokens=0"_s,
        u"CurrentTheme=Default"_s,
        u"TrimConversation=True"_s,
        u"Temperature="_s,
        u"ConversationFont=Default"_s,
        u"FontSize=10"_s,
        u"APIKey="_s,
        u"Language=English"_s,
        u"UserHTTPSEndpoint="_s,
        u"UserAIModel="_s,
        u"UserDalleEndpoint="_s,
        u"OverridePOST=False"_s,
        u"UserCharset="_s,
        u"CustomPrompt="_s,
        u"ContextMaxTokens=4096"_s,
    };
    EXPECT_EQ(settingsNow(), expected);
    EXPECT_TRUE(messages.isEmpty());
}

// Reading never rewrites: a restart leaves the file byte for byte as it was.
TEST_F(SettingsTest, RestartLeavesTheFileUnchanged)
{
    start();
    const QByteArray first = prefsBytes();
    restart();
    EXPECT_EQ(prefsBytes(), first);
}

// Each key's rule when the file is read.
TEST_F(SettingsTest, ReaderAppliesEachKeysRule)
{
    struct Case {
        const char* name;
        QByteArray file;
        std::function<void()> before;
        std::function<void()> check;
    };
    using namespace Globals;
    const auto nothing = [] {};
    const Case cases[] = {
        {"key in other case", "FONTSIZE\n14\n", nothing, [] { EXPECT_EQ(FontSize, u"14"_s); }},
        {"first of two wins", "fontSize\n14\nfontSize\n9\n", nothing, [] { EXPECT_EQ(FontSize, u"14"_s); }},
        {"short model name", "aiModel\nab\n", nothing, [] { EXPECT_EQ(CurrentAiModel, u"gpt-5.6-luna"_s); }},
        {"model menu name", "aiModel\nChatGPT 5\n", nothing, [] { EXPECT_EQ(CurrentAiModel, u"gpt-5"_s); }},
        {"unknown model", "aiModel\nChatGPT 3.5 Turbo\n", nothing,
         [] { EXPECT_EQ(CurrentAiModel, u"gpt-5.6-luna"_s); }},
        {"overridePOST in other case", "overridePOST\ntrue\n", nothing, [] { EXPECT_EQ(OverridePOST, u"true"_s); }},
        {"overridePOST missing", "fontSize\n10\n", nothing, [] { EXPECT_EQ(OverridePOST, u"False"_s); }},
        {"overridePOST other", "overridePOST\nyes\n", nothing, [] { EXPECT_EQ(OverridePOST, u"False"_s); }},
        {"empty language", "language\n\n", nothing, [] { EXPECT_EQ(Language, u"English"_s); }},
        {"missing language", "fontSize\n10\n", [] { Language = u"Slovenian"_s; },
         [] { EXPECT_EQ(Language, u"Slovenian"_s); }},
        {"empty personality", "initialPrompt\n\n", nothing, [] { EXPECT_EQ(UserPersonality, u"Default"_s); }},
        {"no context limit, large reply limit", "maxTokens\n8192\n", nothing,
         [] { EXPECT_EQ(ContextMaxTokens, 8192); }},
        {"no context limit, empty reply limit", "maxTokens\n\n", nothing, [] { EXPECT_EQ(ContextMaxTokens, 4096); }},
        {"context limit above the bound", "contextMaxTokens\n40000\n", nothing,
         [] { EXPECT_EQ(ContextMaxTokens, 32000); }},
        {"context limit not a number", "contextMaxTokens\nlots\n", nothing, [] { EXPECT_EQ(ContextMaxTokens, 4096); }},
        // Saturated when read, then capped by the model at the first open.
        {"huge reply limit", "maxTokens\n99999999999\n", nothing, [] { EXPECT_EQ(MaxTokens, 8192); }},
        {"custom model with an endpoint", "aiModel\nChatGPT 5\nuserHttpsEndpoint\nhttps://x\nuserAiModel\nm2\n",
         nothing, [] { EXPECT_EQ(CurrentAiModel, u"m2"_s); }},
        {"one-letter custom model", "aiModel\nChatGPT 5\nuserHttpsEndpoint\nhttps://x\nuserAiModel\nm\n", nothing,
         [] {
             EXPECT_EQ(CurrentAiModel, u"gpt-5"_s);
             EXPECT_EQ(UserAIModel, u"m"_s);
         }},
        {"custom model through the proxy field", "proxyServer\nhttp://p\nuserAiModel\nm2\n", nothing,
         [] { EXPECT_EQ(CurrentAiModel, u"m2"_s); }},
        {"malformed temperature", "temperature\n0.5.5\n", nothing, [] { EXPECT_EQ(Temperature, u"0.5"_s); }},
        {"charset", "charset\nJapanese\n", nothing, [] { EXPECT_EQ(UserCharset, u"Japanese"_s); }},
        {"multi-line custom prompt", "customPrompt\nBe brief.\\nVery brief.\ncontextMaxTokens\n2000\n", nothing,
         [] {
             EXPECT_EQ(CustomPrompt, u"Be brief.\nVery brief."_s);
             EXPECT_EQ(ContextMaxTokens, 2000);
         }},
        {"unknown keys and a key without its value", "mystery\n1\nfontSize\n11\nlanguage", nothing,
         [] {
             EXPECT_EQ(FontSize, u"11"_s);
             EXPECT_EQ(Language, u"English"_s);
         }},
        {"CR line ends of an old file", "fontSize\r13\rlanguage\rSlovenian\r", nothing,
         [] {
             EXPECT_EQ(FontSize, u"13"_s);
             EXPECT_EQ(Language, u"Slovenian"_s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quit();
        c.before();
        writePrefs(c.file);
        start();
        c.check();
    }
    EXPECT_TRUE(messages.isEmpty());
}

// A file that can't be read is left alone; this run uses the defaults and says so. Nothing in its place holds
// up the start: a FIFO is never opened, a huge file never read.
TEST_F(SettingsTest, UnreadableFileIsNeverOverwritten)
{
    const QByteArray path = QFile::encodeName(prefsPath());
    const QString elsewhere = prefsFolder() + u"/elsewhere"_s;
    const struct {
        const char* name;
        std::function<void()> plant;
        QString reason;
    } cases[] = {
        {"a folder", [&] { ASSERT_EQ(::mkdir(path.constData(), 0700), 0); }, u"it is a folder, not a file"_s},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.constData(), 0600), 0); }, u"it is not a regular file"_s},
        {"a link to a FIFO",
         [&] {
             ASSERT_EQ(::mkfifo(QFile::encodeName(elsewhere).constData(), 0600), 0);
             ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), path.constData()), 0);
         },
         u"it is not a regular file"_s},
        {"a sparse 2 GB file",
         [&] {
             QFile huge(prefsPath());
             ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
             ASSERT_TRUE(huge.resize(qint64(2) * 1024 * 1024 * 1024));
         },
         u"it is larger than 4194304 bytes, more than such a file ever holds"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        struct stat before {};
        ASSERT_EQ(::lstat(path.constData(), &before), 0);
        start();
        const QStringList shown = takeMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0], u"The preferences file could not be read: "_s + c.reason +
                                u". The default settings are used until it can be read again."_s);
        EXPECT_EQ(Globals::FontSize, u"10"_s);
        struct stat after {};
        ASSERT_EQ(::lstat(path.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        quit();
        ASSERT_EQ(::remove(path.constData()), 0);
        QFile::remove(elsewhere);
    }
}

// A preferences file the user keeps elsewhere and links in (a folder of his own dotfiles) is his settings:
// it is read through the link at start, and a save replaces the file the link leads to, keeping the link.
TEST_F(SettingsTest, ALinkedFileIsReadAndSavedThroughItsLink)
{
    const QString dotfiles = prefsFolder() + u"/dotfiles"_s;
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    settings::PrefPairs pairs = settings::newFilePairs();
    for (settings::PrefPair& pair : pairs)
        if (pair.key == u"fontSize"_s)
            pair.value = u"13"_s;
    {
        QFile target(dotfiles + u"/Orvane"_s);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(settings::formatPreferences(pairs));
    }
    ASSERT_EQ(::symlink("dotfiles/Orvane", QFile::encodeName(prefsPath()).constData()), 0);

    start();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(Globals::FontSize, u"13"_s);

    PreferencesWindow::instance().FontSizeInput->setText(u"16"_s);
    Globals::UpdatePreferences();
    BackgroundWrites::settle(prefsPath()); // written by the writer thread, through the link
    drainEvents();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_TRUE(QFileInfo(prefsPath()).isSymLink());
    EXPECT_EQ(settings::findPair(settings::parsePreferences(readFile(dotfiles + u"/Orvane"_s)), u"fontSize"_s)->value,
              u"16"_s);
    EXPECT_EQ(QDir(dotfiles).entryList(QDir::Files | QDir::Hidden), QStringList{u"Orvane"_s});

    restart();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(Globals::FontSize, u"16"_s);
}

// A link to a file not made yet (the user's dotfiles, set up before the file is) gets the file made where it
// leads, at the first start and at a save; the link stays. A link that can never lead to a file is told with
// its reason, not as a missing file: a loop, or a folder that isn't there.
TEST_F(SettingsTest, ALinkThatLeadsNowhereGetsTheFileMadeWhereItLeads)
{
    const QString dotfiles = prefsFolder() + u"/dotfiles"_s;
    const QString kept = dotfiles + u"/Orvane"_s;
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    ASSERT_EQ(::symlink("dotfiles/Orvane", QFile::encodeName(prefsPath()).constData()), 0);

    start();
    BackgroundWrites::settle(prefsPath());
    drainEvents();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_TRUE(QFileInfo(prefsPath()).isSymLink());
    EXPECT_EQ(readFile(kept), settings::formatPreferences(settings::newFilePairs()));
    EXPECT_EQ(QFile::permissions(kept) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), Files::PrivateFile);

    // Gone while the program runs (the dotfiles checked out again): the save makes it again.
    ASSERT_TRUE(QFile::remove(kept));
    PreferencesWindow::instance().FontSizeInput->setText(u"16"_s);
    Globals::UpdatePreferences();
    BackgroundWrites::settle(prefsPath());
    drainEvents();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_TRUE(QFileInfo(prefsPath()).isSymLink());
    restart();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(Globals::FontSize, u"16"_s);
    quit();

    const QString nowhere = prefsFolder() + u"/not-yet/Orvane"_s;
    const QString elsewhere = prefsFolder() + u"/elsewhere"_s;
    const struct {
        const char* name;
        QString target;
        QString atStart;
        QString atSave;
    } unusable[] = {
        {"into a folder that isn't there", nowhere,
         u"The preferences file could not be created: the folder \"%1\", where the link leads, does not exist"_s.arg(
             prefsFolder() + u"/not-yet"_s),
         u"The settings could not be saved: the folder \"%1\", where the link leads, does not exist"_s.arg(
             prefsFolder() + u"/not-yet"_s)},
        {"a loop", prefsPath(),
         u"The preferences file could not be read: Too many levels of symbolic links. The default settings are "
         "used until it can be read again."_s,
         u"The settings could not be saved: Too many levels of symbolic links"_s},
        {"a loop through another link", elsewhere,
         u"The preferences file could not be read: Too many levels of symbolic links. The default settings are "
         "used until it can be read again."_s,
         u"The settings could not be saved: Too many levels of symbolic links"_s},
    };
    for (const auto& u : unusable) {
        SCOPED_TRACE(u.name);
        ASSERT_TRUE(QFile::remove(prefsPath()));
        QFile::remove(elsewhere);
        ASSERT_TRUE(QFile::link(u.target, prefsPath()));
        if (u.target == elsewhere) {
            ASSERT_TRUE(QFile::link(prefsPath(), elsewhere));
        }
        start();
        BackgroundWrites::settle(prefsPath());
        drainEvents();
        EXPECT_EQ(takeMessages(), QStringList{u.atStart});
        EXPECT_EQ(Globals::FontSize, u"10"_s);

        Globals::UpdatePreferences();
        BackgroundWrites::settle(prefsPath());
        drainEvents();
        EXPECT_EQ(takeMessages(), QStringList{u.atSave});
        EXPECT_TRUE(QFileInfo(prefsPath()).isSymLink());
        EXPECT_FALSE(QFileInfo::exists(prefsFolder() + u"/not-yet"_s));
        quit();
        BackgroundWrites::resetForTests();
    }
}

// A save writes the 22 pairs in order from the window and the settings, and a restart reads the same
// settings back; a multi-line custom prompt can't shift the pairs after it.
TEST_F(SettingsTest, SaveWritesEveryPairAndARestartReadsThemBack)
{
    start();
    Globals::AppValidationDone = true;
    Globals::CustomPrompt = u"Answer in verse.\rKeep it short.\\n"_s;
    Globals::InitialisePrefsWin();
    PreferencesWindow& w = PreferencesWindow::instance();
    w.proxyServerInput->setText(u"http://proxy.example"_s);
    w.UserEmailInput->setText(u"me@example.org"_s);
    w.aiModelInput->setCurrentIndex(w.aiModelInput->findText(u"ChatGPT 5.1"_s));
    w.EnterSendsCheck->setChecked(false);
    w.PersonalityMenu->setCurrentIndex(w.PersonalityMenu->findText(u"Custom"_s));
    w.SpeakResponsesCheckbox->setChecked(true);
    w.TokensValue->setText(u"2000"_s);
    w.ThemeDropDown->setCurrentIndex(w.ThemeDropDown->findText(u"Dark"_s));
    w.ShortConvoRadio->setChecked(true);
    w.TempValue->setText(u"0.7"_s);
    Globals::Temperature = u"0.7"_s; // the Save button takes the field's text into the setting
    w.ConversationFontMenu->addItem(u"Geneva"_s);
    w.ConversationFontMenu->setCurrentIndex(w.ConversationFontMenu->count() - 1);
    w.FontSizeInput->setText(u"14"_s);
    w.LangMenu->setCurrentIndex(1);
    w.customHttpsEndpoint->setText(u"https://chat.example/v1"_s);
    w.CustomAIModel->setText(u"my-model"_s);
    w.customDalleEndpoint->setText(u"https://images.example"_s);
    w.OverridePOSTCheckbox->setChecked(true);
    w.CharsetMenu->setCurrentIndex(3);
    w.ContextTokensValue->setText(u"6000"_s);
    messages.clear(); // the Central European charset's font hint

    Globals::UpdatePreferences();
    drainEvents();
    expectMatchesGolden(prefsBytes(), u"saved.golden"_s);
    EXPECT_TRUE(messages.isEmpty());

    const QStringList saved = settingsNow();
    restart();
    // The model is the custom one either way: a custom endpoint is set.
    EXPECT_EQ(settingsNow(), saved);
}

// Without the file a save writes nothing, says so, and still turns TLS off.
TEST_F(SettingsTest, SaveWithoutTheFileWritesNothing)
{
    start();
    BackgroundWrites::settle(prefsPath()); // the new file is written behind the window
    ASSERT_TRUE(QFile::remove(prefsPath()));
    Globals::HttpsEnabled = true;
    PreferencesWindow::instance().FontSizeInput->setText(u"16"_s);
    Globals::UpdatePreferences();
    BackgroundWrites::settle(prefsPath()); // written by the writer thread, through the link
    drainEvents();
    EXPECT_FALSE(QFile::exists(prefsPath()));
    EXPECT_EQ(takeMessages(), QStringList{u"Preference file not found. Please restart the application."_s});
    EXPECT_EQ(Globals::FontSize, u"16"_s);
    EXPECT_FALSE(Globals::HttpsEnabled);
}

// A save that can't replace the file says so, and leaves what is there alone.
TEST_F(SettingsTest, FailedSaveSaysSo)
{
    ASSERT_TRUE(QDir().mkdir(prefsPath()));
    start();
    messages.clear();
    Globals::UpdatePreferences();
    // Written behind the window: the answer comes once the writer has tried.
    BackgroundWrites::settle();
    drainEvents();
    EXPECT_TRUE(QFileInfo(prefsPath()).isDir());
    const QStringList shown = takeMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(u"The settings could not be saved: "_s));
}
