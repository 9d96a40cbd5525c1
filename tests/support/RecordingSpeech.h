#pragma once

#include "platform/Speech.h"

#include <QStringList>

#include <functional>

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

// The fixture's default: any speech fails the test.
void installLoudSpeech();
