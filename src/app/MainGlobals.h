#pragma once

#include <QString>

#include <functional>

class QObject;

// Procedures of the application shell.
namespace Globals {

// Quits, but first says so once more when the last conversation could not be saved (it is lost then).
void QuitProgram();
// Quits as QuitProgram does, without a box to answer: for a signal, when nobody may be there to answer it.
void QuitWithoutAsking();

// For a request that may carry the key or goes to an address start-up settles (a chat, an image, the image
// test, a usage alert): true while start-up has not settled (the main window's one-second step is still to
// come, or the keyring has not answered), and `retry` then runs once it has (dropped if `context` has gone by
// then). The caller returns and lets `retry` start the request. (`retry` is built before the check: it must
// not take what the caller still uses.)
bool DeferUntilStartupSettled(QObject* context, std::function<void()> retry);

// Creates (where needed) and redraws the six secondary windows; never shows one.
void WindowsRefresh();

// After an answer has been appended: the conversation field's caret goes 100 characters past `position`
// (the transcript's length before the answer) and the view three lines further on.
void UpdateResponseScrollPosition(const QString& text, qsizetype position);
// Speaks the text after whatever is being spoken already; reports nothing.
void SpeakResponse(const QString& text);

} // namespace Globals
