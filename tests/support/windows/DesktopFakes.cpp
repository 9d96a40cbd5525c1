#include "DesktopFakes.h"

#include "platform/widgets/Printing.h"
#include "platform/widgets/WebPages.h"

#include <gtest/gtest.h>

RecordingOpener::RecordingOpener()
{
    WebPages::setOpenerForTests([this](const QUrl& url) {
        // Recorded as text and reported to the caller as opened.
        opened.append(url.toString());
        return true;
    });
}

// Restores every loud default, not only the opener.
RecordingOpener::~RecordingOpener() { installLoudDesktopFakes(); }

namespace {
void installLoudFileDialogs()
{
    FileDialogs::setAnswerer([](const FileDialogs::Request& request) {
        ADD_FAILURE() << "unexpected file dialog, default name \"" << request.defaultName.toStdString() << '"';
        return QString();
    });
}
} // namespace

FileDialogAnswers::FileDialogAnswers() { install(); }

void FileDialogAnswers::install()
{
    FileDialogs::setAnswerer([this](const FileDialogs::Request& request) {
        asked.append(request);
        // Answers in order; with none left the dialog reads as cancelled.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    });
}

// Only the file dialogs go back to failing.
FileDialogAnswers::~FileDialogAnswers() { installLoudFileDialogs(); }

void installLoudDesktopFakes()
{
    WebPages::setOpenerForTests([](const QUrl& url) {
        ADD_FAILURE() << "unexpected open of " << url.toString().toStdString();
        return false;
    });
    installLoudFileDialogs();
    Printing::setPageSetup([] {
        ADD_FAILURE() << "unexpected page setup";
        return std::optional<QString>();
    });
}
