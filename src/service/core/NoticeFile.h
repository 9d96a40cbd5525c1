#pragma once

#include "state/Version.h"

#include <QString>
#include <QStringList>

// The maker's notice file: records of key, colon and value, each ended by a line end. The parse is kept
// apart from what it does to the windows, so the fuzz target and the tests can drive it alone.
namespace service {

using namespace Qt::Literals::StringLiterals;

struct NoticeRecords {
    QStringList keys;
    QStringList values;

    // The value of the first record whose key equals `key` ignoring case; "" when there is none.
    QString value(const QString& key) const;
    bool has(const QString& key) const;
};

// Splits the text into records. A key runs to the next colon, even past line ends; a value runs to the
// next CR, else the next LF, else the end of the text.
NoticeRecords parseNoticeRecords(const QString& text);

// The longest leading decimal number of the text ("28.1abc" -> 28.1); 0 when it doesn't start with one.
double leadingNumber(const QString& text);

// A version text read as the file's comparison reads it: the first "." removed, then every double quote
// ("2.8.1" -> 28.1, "2.10.0" -> 210).
double versionNumber(const QString& version);

// What a notice file asks for, before anything is shown.
struct NoticeOutcome {
    bool valid = false;         // the file has its version record
    bool offerUpdate = false;   // its version is newer than ours
    bool urlKeyMissing = false; // no download-address record
    bool lock = false;          // the remote lock is on
    QString serverMessage;      // cleaned
    QString changeLog;          // cleaned
    QString updateUrl;          // quotes removed
};

NoticeOutcome decideNotice(const NoticeRecords& records, const QString& localVersion);

// The program's own version, as the notice file compares it.
inline const QString& LOCAL_VERSION = Version::Text;

// The text that replaces the prompt when the chat is locked remotely.
inline const QString LOCK_TEXT =
    u"Sorry, this application has been disabled. See Brackwell's Website for more information."_s;

} // namespace service
