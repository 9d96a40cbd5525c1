#pragma once

#include <QString>

// Procedures of service notices and diagnostics that reach a window; those that don't are in
// service/core/ServiceCoreGlobals.h.
namespace Globals {

// Starts the fetch of the maker's notice file and returns; the answer reaches ParseUpdateInfo.
void GetUpdateData();
// Reads a notice file: offers a newer version, shows the maker's message, applies the remote lock, and
// releases the Send button.
void ParseUpdateInfo(const QString& text);
// The notice file's request ended without a notice (an error, a refused status, a reply too large or too
// slow, a text that is no notice): the chat stays usable as after a notice without a lock, and the start-up
// goes on without it.
void NoticeUnreadable();
// Whether the start-up may go on past the notice file: it came in, or it can't be had this run.
bool NoticeSettled();
// True once a notice file has locked the chat; it holds for the rest of the run.
bool RemoteLockActive();

// The message count and the context estimate on the debug window, when it is open.
void ShowDebugCounts();
// The messages of the request body just built ("3 sys+u+a"), on the debug window when it is open.
void ShowDebugRequestTrace(const QString& trace);

// After each remote token fetch: the debug window's indicator is green while a token is present, grey
// otherwise.
void RemoteImageTokenPWReady();

// Stores a reply's result for a stage of the debug tools' endpoint test (the caller has checked that it
// counts); nothing when the debug window is closed.
void StoreTestResult(const QString& stage, const QString& value);

// Shows the update window with the change log.
void CreateNotification(const QString& text);
// Opens a web address through a small redirect page written into our private temporary folder.
void OpenUrl(const QString& address, const QString& fileName);

} // namespace Globals
