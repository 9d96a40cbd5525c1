#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QObject;

// The preferences file "Orvane": key line / value line pairs, UTF-8, LF line ends. Nothing here knows a
// window or Globals, so the format can be tested and reused on its own.
namespace settings {

using namespace Qt::Literals::StringLiterals;

struct PrefPair {
    QString key;
    QString value;
    bool operator==(const PrefPair&) const = default;
};
using PrefPairs = std::vector<PrefPair>;

// The keys, in the writer's order.
namespace Key {
inline const QString ProxyServer = u"proxyServer"_s;
inline const QString UserEmail = u"userEmail"_s;
inline const QString AiModel = u"aiModel"_s;
inline const QString EnterAsSend = u"enterAsSend"_s;
inline const QString InitialPrompt = u"initialPrompt"_s;
inline const QString SpeakResponse = u"speakResponse"_s;
inline const QString MaxTokens = u"maxTokens"_s;
inline const QString CurrentTheme = u"currentTheme"_s;
inline const QString TrimConversation = u"trimConversation"_s;
inline const QString Temperature = u"temperature"_s;
inline const QString ConversationFont = u"conversationFont"_s;
inline const QString Reserved = u"00DF01"_s;
inline const QString FontSize = u"fontSize"_s;
inline const QString ApiKey = u"apiKey"_s;
inline const QString Language = u"language"_s;
inline const QString UserHttpsEndpoint = u"userHttpsEndpoint"_s;
inline const QString UserAiModel = u"userAiModel"_s;
inline const QString UserDalleEndpoint = u"userDalleEndpoint"_s;
inline const QString OverridePost = u"overridePOST"_s;
inline const QString Charset = u"charset"_s;
inline const QString CustomPrompt = u"customPrompt"_s;
inline const QString ContextMaxTokens = u"contextMaxTokens"_s;
} // namespace Key

// The 21 pairs a new file starts with (every key but "charset").
PrefPairs newFilePairs();

// Lines split at CR, LF or CR LF alike; a final line end gives no extra empty line.
QStringList splitLines(const QString& text);

// Pairs in file order, unknown keys and duplicates kept. A key line at the very end gets "". The value of
// "customPrompt" is unescaped.
PrefPairs parsePreferences(const QByteArray& bytes);

// One key line and one value line per pair, each ended by LF. A value never spans lines: "customPrompt"
// escapes backslash, CR and LF as \\, \r and \n; every other value has CR and LF replaced by a blank.
QByteArray formatPreferences(const PrefPairs& pairs);

QString escapeCustomPrompt(const QString& text);
// Decodes only \\, \r and \n; any other backslash stays as it is.
QString unescapeCustomPrompt(const QString& text);

// The first pair whose key equals `key` ignoring case, or nullptr.
const PrefPair* findPair(const PrefPairs& pairs, const QString& key);

// The leading decimal number of a text as an integer: "12abc" is 12, "1.9" is 1, "" and "abc" are 0;
// values beyond the 32-bit range saturate instead of overflowing.
qint32 integerValue(const QString& text);

// A temperature text the request body can carry as a JSON number. Well-formed decimals ("0.7", "1.5")
// stay byte-identical; a malformed one ("0.5.5", "5.", "00.5") becomes its leading number clamped to
// 0.1 ... 1.0; a text without a number, the empty one included, becomes "".
QString normaliseTemperature(const QString& text);
// The settings window's clamp when the user changed the temperature: above 1.0 gives "1.0", below 0.1 (or no
// number at all) gives "0.1", anything between is normalised as above ("0.5.5" gives "0.5").
QString clampTemperature(const QString& text);

// Where the file lives, and reading and writing it whole.
QString preferencesFilePath();

struct ReadResult {
    bool exists = false;
    PrefPairs pairs;
    QString error; // set when the file exists but could not be read
};
ReadResult readPreferencesFile();

// Whether there is a preferences file, on disk or on its way there, or a link in its place.
bool preferencesFileExists();

// What becomes of a write that fails. A Save the user is told could not be saved is forgotten: it is never
// written later (over a file that may be newer by then), and reads see the file again. The file made at first
// start is kept and written at the next chance, but only while there is still no file.
enum class IfFailed { Keep, Forget };

// Handed to the writer thread (a flush to disk can take seconds): atomic; a new file is private to the user
// (0600); type "pref" and creator BRWK afterwards. A read made meanwhile sees these pairs. `done` gets "" or
// the reason it failed, on the event loop while `context` lives (at once when the folder can't be made).
void writePreferencesFile(const PrefPairs& pairs, IfFailed ifFailed, QObject* context,
                          std::function<void(const QString& reason)> done);

} // namespace settings
