#pragma once

#include <QString>

// Procedures of the application shell.
namespace Globals {

// Quits, but first says so once more when the last conversation could not be saved (it is lost then).
void QuitProgram();
// Quits as QuitProgram does, without a box to answer: for a signal, when nobody may be there to answer it.
void QuitWithoutAsking();

// Creates (where needed) and redraws the six secondary windows; never shows one.
void WindowsRefresh();

// After an answer has been appended: the conversation field's caret goes 100 characters past `position`
// (the transcript's length before the answer) and the view three lines further on.
void UpdateResponseScrollPosition(const QString& text, qsizetype position);
// Speaks the text after whatever is being spoken already; reports nothing.
void SpeakResponse(const QString& text);

} // namespace Globals
