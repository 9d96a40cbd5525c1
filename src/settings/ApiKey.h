#pragma once

#include <QString>

#include <functional>

class QObject;

// The user's API key lives in the keyring, never in the preferences file. These keep Globals.APIKey, the
// keyring entry and the file's "apiKey" line in step, and never lose a key the user still has.
namespace settings::apikey {

using namespace Qt::Literals::StringLiterals;

// The keyring entry's name (service "Orvane").
inline const QString ENTRY = u"apiKey"_s;

// Start-up: the key comes from the keyring. Without an entry, a key an older version left in the file is
// used and moved into the keyring; its line is emptied only once the keyring has taken it. The keyring is
// asked only by readNow (once the main window is up) or by the first caller that waits for the key.
void load(const QString& fileValue);
void readNow();
// Whether the key in Globals.APIKey is the one in force: the start-up read has answered (or none is due).
bool isKnown();
// Runs `then` once the key is known: now, or when the keyring answers (dropped if `context` has gone by then).
void whenKnown(QObject* context, std::function<void()> then);
// For a request that may carry the key or spend the free allowance: true when the key is not known yet, and
// `retry` then runs once it is (as whenKnown). The caller returns and lets `retry` start the request. (`retry`
// is built before the check: it must not take what the caller still uses.)
bool deferUntilKnown(QObject* context, std::function<void()> retry);

// A save. `fieldText` is the key field's text, `keyBefore` the key in force before the save. A new key goes
// to the keyring; an empty field removes the entry only when the user cleared a key that was known (a
// locked keyring reads as "no entry" and must not cost the user their key). Call before the file is written.
void save(const QString& fieldText, const QString& keyBefore);

// The value the "apiKey" line gets when the file is written: "" unless an old key still waits to move.
QString fileValue();

void resetForTests();

} // namespace settings::apikey
