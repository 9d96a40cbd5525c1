#pragma once

#include "platform/widgets/FileDialogs.h"
#include "platform/Speech.h"

#include <QStringList>

#include <functional>

// Stand-ins for what the desktop does outside the program: opening addresses and documents, and speech.
// The test fixture installs loud ones (any use fails the test); a test that expects a use installs these.

// Records every address and document handed to the desktop while it lives.
class RecordingOpener {
public:
    RecordingOpener();
    ~RecordingOpener();
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    QStringList opened; // as URLs: "https://…", "file:///…"
};

// A speech engine that records each text and finishes it only when the test says so.
class RecordingSpeech : public Speech::Engine {
public:
    // Installs a new one as the speech engine and returns it (the queue owns it).
    static RecordingSpeech& install();

    bool usable() const override { return true; }
    void say(const QString& text, std::function<void()> finished) override;

    // Ends the text being spoken; the queue then hands over the next one.
    void finishCurrent();

    QStringList spoken;
    bool speaking() const { return bool(m_finished); }

private:
    std::function<void()> m_finished;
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

// The fixture's defaults: any use fails the test (a file dialog or a page setup is cancelled after the
// failure).
void installLoudDesktopFakes();
