/*
 * Recording fakes replace the loud defaults while they live, and each destructor reinstalls a loud
 * default rather than whatever was installed before. RecordingSpeech keeps the finished callback
 * so the test decides when speech ends; FileDialogAnswers hands out its queued answers in order.
 */
#include "DesktopFakes.h"

#include "platform/widgets/Printing.h"
#include "platform/widgets/WebPages.h"

#include <gtest/gtest.h>

RecordingOpener::RecordingOpener()
{
    WebPages::setOpenerForTests([this](const QUrl& url) {
        opened.append(url.toString());
        return true;
    });
}

// Reinstalls every loud fake, not only the opener, so a recording speech engine or dialog answerer
// still alive is replaced as well.
RecordingOpener::~RecordingOpener() { installLoudDesktopFakes(); }

RecordingSpeech& RecordingSpeech::install()
{
    auto engine = std::make_unique<RecordingSpeech>();
    // The reference stays valid because moving the unique_ptr does not relocate the heap object it
    // points at.
    RecordingSpeech& ref = *engine;
    Speech::setEngineForTests(std::move(engine));
    return ref;
}

void RecordingSpeech::say(const QString& text, std::function<void()> finished)
{
    // A pending callback here means the earlier text was never finished before this one arrived.
    EXPECT_FALSE(m_finished) << "speech interrupted by: " << text.toStdString();
    spoken.append(text);
    m_finished = std::move(finished);
}

void RecordingSpeech::finishCurrent()
{
    // std::exchange empties m_finished before the call, so the callback can start the next say
    // without tripping the interruption check.
    if (auto f = std::exchange(m_finished, {}))
        f();
}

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
        // An empty queue answers an empty string, which the header treats as a cancel.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    });
}

FileDialogAnswers::~FileDialogAnswers() { installLoudFileDialogs(); }

namespace {
class LoudSpeech : public Speech::Engine {
public:
    bool usable() const override { return true; }
    void say(const QString& text, std::function<void()>) override
    {
        ADD_FAILURE() << "unexpected speech: " << text.toStdString();
    }
};
} // namespace

void installLoudDesktopFakes()
{
    WebPages::setOpenerForTests([](const QUrl& url) {
        ADD_FAILURE() << "unexpected open of " << url.toString().toStdString();
        return false;
    });
    Speech::setEngineForTests(std::make_unique<LoudSpeech>());
    installLoudFileDialogs();
    Printing::setPageSetup([] {
        ADD_FAILURE() << "unexpected page setup";
        return std::optional<QString>();
    });
}
