#pragma once

#include <QString>

#include <chrono>

struct TimedGetResult;

// Who may reset the month's image allowance: whoever types the reset password (a setting of ours, never in
// the code, never shown or logged), or the remote token once one has arrived.
namespace allowancereset {

// The settings file beside the preferences file, "orvane-diagnostics.conf" (mode 0600). When it is missing
// it is made from the defaults shipped with the program.
QString settingsFilePath();

// The reset password from the settings file: "" when it is unset or empty, or when the file can't be read,
// and then `unreadable` gets the reason.
QString resetPassword(QString* unreadable = nullptr);

// The remote token a finished fetch leaves: the whole body of a status-200 answer, else none ("").
QString tokenFrom(const TimedGetResult& result);
// A remote token counts when it holds more than 6 bytes.
bool isToken(const QString& token);
// How long the token fetch waits without progress.
inline constexpr std::chrono::seconds TokenFetchTimeout{20};

// Whether the typed text allows the reset: equal, ignoring case, to the reset password, or to the remote
// token when there is one. An empty password never matches.
bool allows(const QString& typed, const QString& password, const QString& remoteToken);

} // namespace allowancereset
