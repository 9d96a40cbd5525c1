#include "settings/ApiKey.h"

#include "state/Globals.h"
#include "platform/Keychain.h"
#include "platform/widgets/MessageBox.h"
#include "platform/Text.h"
#include "settings/core/PreferencesFile.h"
#include "settings/PreferencesWindow.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace settings::apikey {
namespace {

struct State {
    QString fileValue; // the "apiKey" value on disk: not empty only for a key an older version left there
    QString storedKey; // what the keyring holds as far as this run knows
    // Saves that changed the key field, so a late start-up answer can't undo the user's choice. A save that
    // left the field alone (the theme, say, while the keyring still waits for an unlock) doesn't count: the
    // key that arrives afterwards is still the user's.
    quint64 keyEdits = 0;
    // The start-up read: asked for by load, started once the window is up (or by the first caller that needs
    // the key), answered later. What waits for the answer runs then.
    quint64 loads = 0;
    quint64 editsAtLoad = 0;
    bool readWaiting = false;
    bool readStarted = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
};

State& state()
{
    static State s;
    return s;
}

// The writer of a value also updates the control that shows it, once the window has been filled.
void showKey()
{
    if (!Globals::AppValidationDone)
        return;
    if (auto* window = PreferencesWindow::existing())
        window->APIKeyInput->setText(Globals::APIKey);
}

// Empties the "apiKey" line of the file on disk; the keyring has the key now.
void clearFileLine()
{
    state().fileValue.clear();
    const auto read = readPreferencesFile();
    if (!read.exists || !read.error.isEmpty())
        return;
    PrefPairs pairs = read.pairs;
    for (auto& pair : pairs) {
        if (Text::equals(pair.key, ENTRY)) {
            if (pair.value.isEmpty())
                return;
            pair.value.clear();
            break;
        }
    }
    writePreferencesFile(pairs, IfFailed::Forget, nullptr, [](const QString& error) {
        if (!error.isEmpty())
            Ui::MsgBox(u"The settings could not be saved: %1"_s.arg(error));
    });
}

void migrate(const QString& key)
{
    Keychain::write(ENTRY, key, QCoreApplication::instance(), [key](const Keychain::Result& result) {
        if (result.status == Keychain::Status::Ok) {
            state().storedKey = key;
            clearFileLine();
        } else {
            Ui::MsgBox(u"The API key could not be moved into the system keyring, so it stays in "
                       "the preferences file for now."_s);
        }
    });
}

// The keyring's answer to the start-up read; a save since then is the user's choice and stands.
void answered(const Keychain::Result& result)
{
    auto& s = state();
    if (s.keyEdits != s.editsAtLoad)
        return;
    if (result.status == Keychain::Status::Ok) {
        Globals::APIKey = result.secret;
        s.storedKey = result.secret;
        showKey();
        // The keyring's entry wins; a copy left in the file is stale.
        if (!s.fileValue.isEmpty())
            clearFileLine();
    } else if (!s.fileValue.isEmpty()) {
        Globals::APIKey = s.fileValue;
        showKey();
        migrate(s.fileValue);
    }
}

} // namespace

void load(const QString& fileValue)
{
    auto& s = state();
    s.fileValue = fileValue;
    ++s.loads;
    s.editsAtLoad = s.keyEdits;
    s.readWaiting = true;
    s.readStarted = false;
}

void readNow()
{
    auto& s = state();
    if (!s.readWaiting || s.readStarted)
        return;
    s.readStarted = true;
    Keychain::read(ENTRY, QCoreApplication::instance(), [load = s.loads](const Keychain::Result& result) {
        auto& s = state();
        if (s.loads != load)
            return;
        s.readWaiting = false;
        answered(result);
        for (auto& [context, then] : std::exchange(s.waiting, {}))
            if (context)
                then();
    });
}

bool isKnown() { return !state().readWaiting; }

void whenKnown(QObject* context, std::function<void()> then)
{
    if (isKnown()) {
        then();
        return;
    }
    state().waiting.emplace_back(context, std::move(then));
    readNow();
}

bool deferUntilKnown(QObject* context, std::function<void()> retry)
{
    if (isKnown())
        return false;
    whenKnown(context, std::move(retry));
    return true;
}

void save(const QString& fieldText, const QString& keyBefore)
{
    auto& s = state();
    if (fieldText != keyBefore)
        ++s.keyEdits;
    if (fieldText.isEmpty()) {
        if (keyBefore.isEmpty())
            return;
        // The user cleared a key they had: it goes from the file at once and from the keyring.
        s.fileValue.clear();
        Keychain::remove(ENTRY, QCoreApplication::instance(), [](const Keychain::Result& result) {
            if (result.status == Keychain::Status::Ok)
                state().storedKey.clear();
            else
                Ui::MsgBox(u"The API key could not be removed from the system keyring."_s);
        });
        return;
    }
    if (fieldText == s.storedKey) {
        s.fileValue.clear();
        return;
    }
    Keychain::write(ENTRY, fieldText, QCoreApplication::instance(), [fieldText](const Keychain::Result& result) {
        if (result.status == Keychain::Status::Ok) {
            state().storedKey = fieldText;
            if (!state().fileValue.isEmpty())
                clearFileLine();
        } else {
            Ui::MsgBox(u"The API key could not be saved in the system keyring. It will be used "
                       "until Orvane quits."_s);
        }
    });
}

QString fileValue() { return state().fileValue; }

void resetForTests() { state() = State{}; }

} // namespace settings::apikey
