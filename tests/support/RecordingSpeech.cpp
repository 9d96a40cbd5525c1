/*
 * Speech engines for tests: one records each text and holds it until the test finishes it, the
 * other fails on any speech.
 */
#include "RecordingSpeech.h"

#include <gtest/gtest.h>

#include <utility>

RecordingSpeech& RecordingSpeech::install()
{
    auto engine = std::make_unique<RecordingSpeech>();
    // Taken before ownership moves to Speech, which then keeps the engine alive.
    RecordingSpeech& ref = *engine;
    Speech::setEngineForTests(std::move(engine));
    return ref;
}

void RecordingSpeech::say(const QString& text, std::function<void()> finished)
{
    // A new text while one still waits means the queue spoke over it.
    EXPECT_FALSE(m_finished) << "speech interrupted by: " << text.toStdString();
    spoken.append(text);
    m_finished = std::move(finished);
}

void RecordingSpeech::finishCurrent()
{
    // Cleared before the call, so a callback that hands over the next text finds nothing pending.
    if (auto f = std::exchange(m_finished, {}))
        f();
}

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

void installLoudSpeech() { Speech::setEngineForTests(std::make_unique<LoudSpeech>()); }
