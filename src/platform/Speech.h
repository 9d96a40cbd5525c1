#pragma once

#include <QString>

#include <functional>
#include <memory>

// Speech synthesis that never interrupts: each text waits until the one before it has been spoken.
// Without a working engine every text is dropped silently.
namespace Speech {

// What the queue needs of an engine.
class Engine {
public:
    virtual ~Engine() = default;
    // False when the engine can't speak at all.
    virtual bool usable() const = 0;
    // Starts speaking; calls `finished` once when this text is over (spoken, stopped or failed).
    virtual void say(const QString& text, std::function<void()> finished) = 0;
};

// Queues the text behind whatever is being spoken. An empty or blank text is not spoken.
void say(const QString& text);

// Test seam: the engine the queue speaks through (the real one is made on first use). Clears the queue.
void setEngineForTests(std::unique_ptr<Engine> engine);

} // namespace Speech
