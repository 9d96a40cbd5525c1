#pragma once

#include "RecordingSpeech.h"

#include "platform/widgets/FileDialogs.h"

#include <QStringList>

// Stand-ins for what the desktop does outside the program: opening addresses and documents, the file dialogs
// and the page setup (speech is in RecordingSpeech.h). The widget steps install loud ones (any use fails the
// test); a test that expects a use installs these.

// Records every address and document handed to the desktop while it lives.
class RecordingOpener {
public:
    RecordingOpener();
    ~RecordingOpener();
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    QStringList opened; // as URLs: "https://…", "file:///…"
};

// Answers the file dialogs while it lives: each dialog takes the next of `answers` ("" or none left: the
// user cancelled) and is recorded in `asked`. A fixture member installs itself again in SetUp, after the
// fixture's loud defaults.
class FileDialogAnswers {
public:
    FileDialogAnswers();
    void install();
    ~FileDialogAnswers();
    FileDialogAnswers(const FileDialogAnswers&) = delete;
    FileDialogAnswers& operator=(const FileDialogAnswers&) = delete;

    QStringList answers;
    QList<FileDialogs::Request> asked;
};

// The widget steps' defaults: any use fails the test (a file dialog or a page setup is cancelled after the
// failure).
void installLoudDesktopFakes();
