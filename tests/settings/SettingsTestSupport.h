#pragma once

#include "Golden.h"
#include "OrvaneTest.h"
#include "QuietMainWin.h"

#include "app/App.h"
#include "state/Globals.h"
#include "app/MainWin.h"
#include "platform/widgets/Window.h"
#include "settings/ApiKey.h"
#include "settings/Preferences.h"
#include "settings/core/PreferencesFile.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingsGlobals.h"

#include <QDirIterator>
#include <QFile>
#include <QLineEdit>

// The settings as a list of "name=value" lines, so a failure reads as a diff.
inline QStringList settingsNow()
{
    using namespace Globals;
    using namespace Qt::Literals::StringLiterals;
    return {
        u"CurrentProxyServer="_s + CurrentProxyServer,
        u"CurrentUserEmail="_s + CurrentUserEmail,
        u"CurrentAiModel="_s + CurrentAiModel,
        u"UseEnterAsSend="_s + UseEnterAsSend,
        u"UserPersonality="_s + UserPersonality,
        u"EnableSpeakResponse="_s + EnableSpeakResponse,
        u"MaxTokens="_s + QString::number(MaxTokens),
        u"CurrentTheme="_s + CurrentTheme,
        u"TrimConversation="_s + TrimConversation,
        u"Temperature="_s + Temperature,
        u"ConversationFont="_s + ConversationFont,
        u"FontSize="_s + FontSize,
        u"APIKey="_s + APIKey,
        u"Language="_s + Language,
        u"UserHTTPSEndpoint="_s + UserHTTPSEndpoint,
        u"UserAIModel="_s + UserAIModel,
        u"UserDalleEndpoint="_s + UserDalleEndpoint,
        u"OverridePOST="_s + OverridePOST,
        u"UserCharset="_s + UserCharset,
        u"CustomPrompt="_s + CustomPrompt,
        u"ContextMaxTokens="_s + QString::number(ContextMaxTokens),
    };
}

// A test with the preferences folder at hand.
class SettingsTest : public OrvaneTest {
protected:
    QString prefsPath() const { return settings::preferencesFilePath(); }
    QByteArray prefsBytes() const { return readFile(prefsPath()); }
    void writePrefs(const QByteArray& bytes) const
    {
        QFile f(prefsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A start of the program as far as the preferences go: the main window's first open reads (or creates)
    // the file; once the window is up the keyring is read, and answers.
    void start()
    {
        openMainWindow();
        EXPECT_TRUE(waitUntil([] { return settings::apikey::isKnown(); }));
        drainEvents();
    }
    // The main window's first open, before the keyring has answered. The notice fetch would start the
    // network start-up chain, which these tests leave alone; the one-second start-up step is theirs to run
    // (StartupTimer_Action), so what they see does not depend on how long the machine took to get here.
    MainWin& openMainWindow()
    {
        EXPECT_EQ(MainWin::existing(), nullptr);
        App::instance().AppInitialised = false;
        return quietMainWin();
    }
    // The value of the file's "apiKey" line.
    QString fileKey() const
    {
        const settings::PrefPairs pairs = settings::parsePreferences(prefsBytes());
        const settings::PrefPair* pair = settings::findPair(pairs, u"apiKey"_s);
        return pair ? pair->value : u"<no pair>"_s;
    }
    // A file of an older version, with the key in the clear.
    static QByteArray oldFile(const char* key)
    {
        settings::PrefPairs pairs = settings::newFilePairs();
        for (auto& pair : pairs)
            if (pair.key == u"apiKey"_s)
                pair.value = QString::fromLatin1(key);
        return settings::formatPreferences(pairs);
    }
    // A save with the key field holding `key`, the rest as the settings are.
    void saveWithKey(const QString& key)
    {
        PreferencesWindow::instance().APIKeyInput->setText(key);
        Globals::UpdatePreferences();
        drainEvents();
    }
    // True when no file under `folder` holds `secret`.
    static bool nowhereUnder(const QString& folder, const QString& secret)
    {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (readFile(it.next()).contains(secret.toUtf8()))
                return false;
        return true;
    }
    bool nowhereOnDisk(const QString& secret) const { return nowhereUnder(prefsFolder(), secret); }

    // The program gone: no windows, settings back to their values at load.
    void quit()
    {
        WindowRegistry::destroyAll();
        drainEvents();
        Globals::ResetForTests();
        settings::resetForTests();
    }
    // What a new run sees.
    void restart()
    {
        quit();
        start();
    }
};
