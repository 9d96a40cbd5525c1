// With the data folder's disk full, every file the program wrote before keeps its bytes, whichever writer
// tried to replace or extend it, and the user is told why, once.
#include "DesktopFakes.h"
#include "OrvaneTest.h"
#include "QuietMainWin.h"

#include "app/App.h"
#include "conversations/Conversations.h"
#include "conversations/core/ConversationFiles.h"
#include "conversations/ConversationsGlobals.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "platform/BackgroundWrites.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "settings/Preferences.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingsGlobals.h"
#include "settings/core/DataFolders.h"
#include "settings/core/PreferencesFile.h"
#include "state/Globals.h"
#include "usage/UsageGlobals.h"
#include "usage/core/UsageFigures.h"
#include "imagegen/core/Allowance.h"
#include "usage/core/UsageFiles.h"

#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QDirIterator>
#include <QImage>

#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray png(Qt::GlobalColor colour)
{
    QImage image(QSize(64, 32), QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 100);
    return bytes;
}

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(Files::writeAtomically(path, bytes).isEmpty());
}

QString couldNotWrite(const QString& path)
{
    return u"Orvane could not write \"%1\":\rNo space left on device"_s.arg(QDir::toNativeSeparators(path));
}

QString conversation(const QString& name) { return conversations::conversationsFolder() + u'/' + name; }

struct Row {
    const char* name;
    // Writes what the program would have written before the disk filled up.
    std::function<void(FileDialogAnswers& dialogs, const QString& elsewhere)> before;
    std::function<void()> act;
    // The boxes the user sees, in any order.
    std::function<QStringList(const QString& elsewhere)> told;
};

const Row ROWS[] = {
    {"settings saved", [](FileDialogAnswers&, const QString&) {}, [] { Globals::UpdatePreferences(); },
     [](const QString&) { return QStringList{u"The settings could not be saved: No space left on device"_s}; }},
    {"image allowance spent", [](FileDialogAnswers&, const QString&) { Globals::ImageGenMaxTokens = 5; },
     [] { Globals::UpdateImageGenTokens(); },
     [](const QString&) { return QStringList{couldNotWrite(DataFolders::configFile())}; }},
    {"usage recorded",
     [](FileDialogAnswers&, const QString&) { put(usage::usageFilePath(), "34 bytes of usage kept till now.\n"); },
     [] { Globals::RecordAPIUsage(u"gpt-4o-mini"_s, 100, 200, 0, 30, u"1"_s); },
     [](const QString&) { return QStringList{couldNotWrite(usage::usageFilePath())}; }},
    {"usage alert noted",
     [](FileDialogAnswers&, const QString&) {
         put(DataFolders::appDataFolder() + u"/usage-alerts"_s, "2026-01 Moderate\n");
     },
     [] { Globals::NotifySharedUsageLevel(usage::LevelHigh); },
     [](const QString&) {
         return QStringList{couldNotWrite(DataFolders::appDataFolder() + u"/usage-alerts"_s),
                            usage::alertWarning(usage::LevelHigh)};
     }},
    {"conversation appended",
     [](FileDialogAnswers&, const QString&) {
         put(conversation(u"chat"_s), "You:    \rhello\r\r");
         Globals::CurrentConversation = u"chat"_s;
     },
     [] { Globals::UpdateConversation(u"AI:    \ran answer\r\r"_s); },
     [](const QString&) {
         return QStringList{u"The conversation could not be saved.\r\r"_s +
                            QDir::toNativeSeparators(conversation(u"chat"_s)) + u": No space left on device"_s};
     }},
    {"chat exported",
     [](FileDialogAnswers& dialogs, const QString& elsewhere) {
         put(elsewhere + u"/chat.txt"_s, "an export of before\r");
         dialogs.answers = {elsewhere + u"/chat.txt"_s};
     },
     [] { Globals::SaveChat(u"You:    \rhi\r\r"_s); },
     [](const QString& elsewhere) {
         return QStringList{u"The chat could not be saved.\r\r"_s +
                            QDir::toNativeSeparators(elsewhere + u"/chat.txt"_s) + u": No space left on device"_s};
     }},
    {"conversations exported",
     [](FileDialogAnswers& dialogs, const QString& elsewhere) {
         put(conversation(u"chat"_s), "You:    \rhello again\r\r");
         put(elsewhere + u"/chat"_s, "You:    \rhello\r\r");
         dialogs.answers = {elsewhere};
     },
     [] { Conversations::instance().ExportAll_Action(); },
     [](const QString&) { return QStringList{u"Some conversations could not be exported."_s}; }},
    {"image saved",
     [](FileDialogAnswers& dialogs, const QString& elsewhere) {
         put(DataFolders::tempDataFolder() + u"/TemporaryImage.png"_s, png(Qt::red));
         put(elsewhere + u"/picture.png"_s, png(Qt::blue));
         dialogs.answers = {elsewhere + u"/picture.png"_s};
     },
     [] { ImageGenerateWin::instance().SaveImageButton_Action(); },
     [](const QString&) { return QStringList{u"Error\r\rCouldn't save the generated image."_s}; }},
    {"image stored and spent",
     [](FileDialogAnswers&, const QString&) {
         put(DataFolders::tempDataFolder() + u"/TemporaryImage.png"_s, png(Qt::blue));
         put(DataFolders::tempDataFolder() + u"/Previous/TemporaryImage.png"_s, png(Qt::green));
         Globals::ImageGenMaxTokens = 5;
     },
     [] {
         Globals::RequestType = RequestKind::Image;
         Globals::ParseImage(png(Qt::red));
     },
     [](const QString&) {
         return QStringList{couldNotWrite(DataFolders::configFile()), couldNotWrite(usage::usageFilePath()),
                            u"The image file could not be created."_s};
     }},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

QString fontSizeIn(const QString& path)
{
    for (const settings::PrefPair& pair : settings::parsePreferences(readFile(path))) {
        if (pair.key == settings::Key::FontSize)
            return pair.value;
    }
    return {};
}

// The preferences file as another writer leaves it: the font size changed, the rest as it was.
QByteArray withFontSize(const QString& path, const QString& size)
{
    settings::PrefPairs pairs = settings::parsePreferences(readFile(path));
    for (settings::PrefPair& pair : pairs) {
        if (pair.key == settings::Key::FontSize)
            pair.value = size;
    }
    return settings::formatPreferences(pairs);
}

// A Save of the settings window with the font size typed.
void saveFontSize(const char* size)
{
    PreferencesWindow::instance().FontSizeInput->setText(QString::fromLatin1(size));
    Globals::UpdatePreferences();
}

QString quotaLine()
{
    return QString::fromUtf8(readFile(DataFolders::configFile())).split(u'\n').value(imagegen::QUOTA_LINE - 1);
}

// Every file under the folders, with its bytes.
std::map<QString, QByteArray> filesUnder(const QStringList& folders)
{
    std::map<QString, QByteArray> files;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[path] = readFile(path);
        }
    }
    return files;
}

} // namespace

class FullDiskTest : public OrvaneTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        OrvaneTest::SetUp();
        dialogs.install();
        App::instance().AppInitialised = false;
        quietMainWin();
        drainEvents();
        ASSERT_TRUE(Globals::CreateAppDataDirectories());
        ASSERT_TRUE(Globals::CreateConfigFile());
        messages.clear();
    }

    FileDialogAnswers dialogs;
};

TEST_P(FullDiskTest, OldBytesKeptAndTheReasonTold)
{
    const Row& row = GetParam();
    const QString elsewhere = tempFolder() + u"/elsewhere"_s;
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    row.before(dialogs, elsewhere);
    BackgroundWrites::settle();
    drainEvents();
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u" | "_s).toStdString();
    const std::map<QString, QByteArray> before = filesUnder({prefsFolder(), elsewhere});
    QStringList expected = row.told(elsewhere);
    expected.sort();
    {
        Files::ScopedFullDisk full;
        row.act();
        BackgroundWrites::settle();
        ASSERT_TRUE(waitUntil([&] { return messages.size() >= expected.size(); }, 30000));
        BackgroundWrites::settle();
        drainEvents();
    }
    QStringList told = takeMessages();
    told.sort();
    EXPECT_EQ(told, expected);
    const std::map<QString, QByteArray> after = filesUnder({prefsFolder(), elsewhere});
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [path, bytes] : before) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(after.count(path));
        EXPECT_EQ(after.at(path), bytes);
    }

    // Room again: a retry (as every minute and at quit) puts on disk what each file was last meant to say.
    std::map<QString, QByteArray> meant;
    for (const QString& path : {settings::preferencesFilePath(), DataFolders::configFile(), usage::usageFilePath(),
                                DataFolders::appDataFolder() + u"/usage-alerts"_s}) {
        if (const std::optional<QByteArray> bytes = BackgroundWrites::intended(path))
            meant[path] = *bytes;
    }
    BackgroundWrites::retryFailed();
    BackgroundWrites::settle();
    drainEvents();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u" | "_s).toStdString();
    for (const auto& [path, bytes] : meant) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(readFile(path), bytes);
        EXPECT_EQ(BackgroundWrites::intended(path), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, FullDiskTest, ::testing::ValuesIn(ROWS), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name;
});

// Once the disk has room again, every file says what the program last meant it to, at the next chance: the next
// write that succeeds, or a retry (as the program makes every minute and at quit). Every image shown is counted,
// the High alert is on disk (so a restart doesn't send it again), and each box was shown once.
TEST_F(FullDiskTest, FreedDiskMakesEveryFileRight)
{
    const QString alerts = DataFolders::appDataFolder() + u"/usage-alerts"_s;
    const QString usageFile = usage::usageFilePath();
    const auto quotaLine = [] {
        return QString::fromUtf8(readFile(DataFolders::configFile())).split(u'\n')[imagegen::QUOTA_LINE - 1];
    };
    struct Case {
        const char* name;
        std::function<void()> nextChance;
        int imagesAfter; // images shown after the disk was freed
    };
    const Case cases[] = {
        {"the next images shown", [] {}, 3},
        {"a retry", [] { BackgroundWrites::retryFailed(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Globals::APIKey.clear();
        Globals::UsageAlertsGiven.clear();
        ASSERT_TRUE(Globals::SetImageGenTokenCount(24));
        BackgroundWrites::settle(); // on disk before the disk fills
        put(usageFile, "");
        QFile::remove(alerts);
        drainEvents();
        ASSERT_TRUE(messages.isEmpty()) << messages.join(u" | "_s).toStdString();
        {
            Files::ScopedFullDisk full;
            for (int image = 0; image < 2; ++image) {
                Globals::RequestType = RequestKind::Image;
                Globals::ParseImage(png(image ? Qt::red : Qt::blue));
                ASSERT_TRUE(waitUntil([&] { return Globals::ImageGenMaxTokens == 23 - image; }, 30000));
                BackgroundWrites::settle();
                drainEvents();
            }
            // The date answer every ten seconds reads the count: it is the count meant, not the one on disk.
            Globals::ServerDate = Clock::now().date().toString(u"yyyyMMdd"_s);
            Globals::UpdateRecordedDate();
            EXPECT_EQ(Globals::ImageGenMaxTokens, 22);
            Globals::NotifySharedUsageLevel(usage::LevelHigh);
            BackgroundWrites::retryFailed();
            BackgroundWrites::settle();
            ASSERT_TRUE(waitUntil([&] { return messages.size() >= 5; }, 30000));
            drainEvents();
        }
        QStringList told = takeMessages();
        told.sort();
        QStringList expected{couldNotWrite(DataFolders::configFile()), couldNotWrite(usageFile), couldNotWrite(alerts),
                             u"The image file could not be created."_s, usage::alertWarning(usage::LevelHigh)};
        expected.sort();
        EXPECT_EQ(told, expected);
        EXPECT_TRUE(quotaLine().startsWith(u"#2024"_s)) << quotaLine().toStdString();
        EXPECT_FALSE(QFile::exists(alerts));

        for (int image = 0; image < c.imagesAfter; ++image) {
            Globals::RequestType = RequestKind::Image;
            Globals::ParseImage(png(Qt::green));
            ASSERT_TRUE(waitUntil([&] { return Globals::ImageGenMaxTokens == 21 - image; }, 30000));
            BackgroundWrites::settle();
        }
        c.nextChance();
        BackgroundWrites::settle();
        drainEvents();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u" | "_s).toStdString();
        const int left = 22 - c.imagesAfter;
        EXPECT_EQ(quotaLine(), imagegen::quotaLine(left, imagegen::currentMonth()));
        EXPECT_EQ(Globals::GetImageGenTokens(), left);
        // Every image is in the usage file, and the alert is known after a restart.
        const usage::MonthUsage recorded =
            usage::readMonth(QString::fromUtf8(readFile(usageFile)), usage::currentMonth());
        EXPECT_EQ(usage::totalsOf(recorded).images, 2 + c.imagesAfter) << readFile(usageFile).toStdString();
        Globals::UsageAlertsGiven.clear();
        EXPECT_TRUE(Globals::UsageAlertAlreadyRecorded(usage::LevelHigh));
    }
}

// A Save that failed on the full disk is not written later: the user was told it could not be saved, and the
// file he then edits by hand (or a backup restores) keeps what he put there, also after the retry every minute
// and at quit. Meanwhile the program reads the file, not the Save it dropped.
TEST_F(FullDiskTest, AHandEditAfterAFailedSaveSurvivesTheRetry)
{
    const QString prefs = settings::preferencesFilePath();
    saveFontSize("12");
    BackgroundWrites::settle();
    ASSERT_EQ(fontSizeIn(prefs), u"12"_s);
    {
        Files::ScopedFullDisk full;
        saveFontSize("13");
        BackgroundWrites::settle();
        ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
    }
    EXPECT_EQ(takeMessages(), QStringList{u"The settings could not be saved: No space left on device"_s});
    EXPECT_EQ(BackgroundWrites::intended(prefs), std::nullopt);

    // Edited in place, as an editor saving through the file does.
    const QByteArray edited = withFontSize(prefs, u"20"_s);
    {
        QFile file(prefs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(edited), edited.size());
    }
    BackgroundWrites::retryFailed();
    BackgroundWrites::settle();
    Globals::SetImageGenTokenCount(10); // the next good write
    BackgroundWrites::settle();
    drainEvents();
    EXPECT_EQ(readFile(prefs), edited);
    EXPECT_EQ(settings::formatPreferences(settings::readPreferencesFile().pairs), edited);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u" | "_s).toStdString();
}

// Two instances on one home: this one's chat, image, alert and Save fail on the full disk; once there is room the
// other one (which never failed, or was restarted meanwhile) records a chat and two images, spends two images,
// notes the Moderate alert and saves font size 15. What this one kept is then added to the files as they are now,
// whether a retry or its next record brings it: every record of both is counted, the allowance has both spends
// taken off, both alerts are noted, and the other's Save stands.
TEST_F(FullDiskTest, AnotherInstancesRecordsAndSaveSurvive)
{
    const QString usageFile = usage::usageFilePath();
    const QString alerts = DataFolders::appDataFolder() + u"/usage-alerts"_s;
    const QString prefs = settings::preferencesFilePath();
    const QString month = usage::currentMonth();
    const QString model = u"gpt-4o-mini"_s;
    struct Case {
        const char* name;
        std::function<void()> nextChance;
        double ownInput; // this instance's chat tokens in the end
    };
    const Case cases[] = {
        {"a retry", [] { BackgroundWrites::retryFailed(); }, 100},
        {"this one's next record", [&] { Globals::RecordAPIUsage(u"gpt-4o-mini"_s, 1000, 0, 0, 0, u"1"_s); }, 1100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Globals::APIKey.clear();
        Globals::UsageAlertsGiven.clear();
        ASSERT_TRUE(Globals::SetImageGenTokenCount(24));
        saveFontSize("12");
        put(usageFile, "");
        QFile::remove(alerts);
        BackgroundWrites::settle();
        drainEvents();
        ASSERT_TRUE(messages.isEmpty()) << messages.join(u" | "_s).toStdString();
        {
            Files::ScopedFullDisk full;
            Globals::RecordAPIUsage(model, 100, 200, 0, 30, u"1"_s);
            Globals::RecordAPIUsage(usage::ImageModel, 5, 0, 1, 40, u"1"_s);
            Globals::UpdateImageGenTokens();
            Globals::NotifySharedUsageLevel(usage::LevelHigh);
            saveFontSize("13");
            BackgroundWrites::settle();
            ASSERT_TRUE(waitUntil([&] { return messages.size() >= 5; }));
            drainEvents();
        }
        takeMessages();

        // The other instance, as its writer leaves the files: each renamed over ours.
        usage::MonthUsage theirs;
        usage::addRecord(theirs, model, 1, 2, 0, 3, u"1"_s);
        usage::addRecord(theirs, usage::ImageModel, 4, 0, 1, 5, u"1"_s);
        usage::addRecord(theirs, usage::ImageModel, 4, 0, 1, 5, u"1"_s);
        put(usageFile, usage::fileText(month, theirs));
        put(DataFolders::configFile(), readFile(DataFolders::configFile())
                                           .replace(imagegen::quotaLine(24, imagegen::currentMonth()).toUtf8(),
                                                    imagegen::quotaLine(22, imagegen::currentMonth()).toUtf8()));
        ASSERT_EQ(quotaLine(), imagegen::quotaLine(22, imagegen::currentMonth()));
        put(alerts, usage::alertsFileText(month, true, false));
        put(prefs, withFontSize(prefs, u"15"_s));

        c.nextChance();
        BackgroundWrites::settle();
        drainEvents();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u" | "_s).toStdString();
        const usage::MonthUsage recorded = usage::readMonth(QString::fromUtf8(readFile(usageFile)), month);
        const usage::Totals totals = usage::totalsOf(recorded);
        EXPECT_EQ(totals.images, 3) << readFile(usageFile).toStdString();
        EXPECT_EQ(totals.inputTokens, 1 + 4 + 4 + c.ownInput + 5) << readFile(usageFile).toStdString();
        EXPECT_EQ(totals.outputTokens, 2 + 200);
        EXPECT_EQ(totals.costMicroUSD, 3 + 5 + 5 + 30 + 40);
        EXPECT_EQ(quotaLine(), imagegen::quotaLine(21, imagegen::currentMonth()));
        Globals::UsageAlertsGiven.clear();
        EXPECT_TRUE(Globals::UsageAlertAlreadyRecorded(usage::LevelModerate));
        EXPECT_TRUE(Globals::UsageAlertAlreadyRecorded(usage::LevelHigh));
        EXPECT_EQ(fontSizeIn(prefs), u"15"_s);
        for (const QString& path : {usageFile, alerts, prefs, DataFolders::configFile()})
            EXPECT_EQ(BackgroundWrites::intended(path), std::nullopt) << path.toStdString();

        // This instance goes on from the files as they are now.
        Globals::RecordAPIUsage(model, 7, 0, 0, 0, u"1"_s);
        BackgroundWrites::settle();
        EXPECT_EQ(usage::totalsOf(usage::readMonth(QString::fromUtf8(readFile(usageFile)), month)).inputTokens,
                  totals.inputTokens + 7);
    }
}

// A reset says the allowance is full again: made over a spend still kept and a file another instance changed
// meanwhile, it still leaves the full count, as it tells.
TEST_F(FullDiskTest, AResetOverAKeptSpendLeavesTheFullCount)
{
    const QString month = imagegen::currentMonth();
    ASSERT_TRUE(Globals::SetImageGenTokenCount(24));
    BackgroundWrites::settle();
    drainEvents();
    {
        Files::ScopedFullDisk full;
        Globals::UpdateImageGenTokens();
        BackgroundWrites::settle();
        ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
        drainEvents();
    }
    takeMessages();
    put(DataFolders::configFile(),
        readFile(DataFolders::configFile())
            .replace(imagegen::quotaLine(24, month).toUtf8(), imagegen::quotaLine(22, month).toUtf8()));
    ASSERT_EQ(quotaLine(), imagegen::quotaLine(22, month));

    std::optional<bool> told;
    ASSERT_TRUE(Globals::SetImageGenTokenCount(24, nullptr, [&told](bool stored) { told = stored; }));
    BackgroundWrites::settle();
    ASSERT_TRUE(waitUntil([&] { return told.has_value(); }));
    EXPECT_TRUE(*told);
    EXPECT_EQ(quotaLine(), imagegen::quotaLine(24, month));
    EXPECT_EQ(BackgroundWrites::intended(DataFolders::configFile()), std::nullopt);
}
