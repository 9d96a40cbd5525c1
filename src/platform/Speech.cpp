#include "platform/Speech.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextToSpeech>

#include <deque>

namespace Speech {
namespace {

// Qt's say() cuts off what is being spoken, so the queue hands it one text at a time and waits for the
// engine to come back to Ready (or fail) before the next.
class QtEngine : public Engine {
public:
    // Owned by the application, so it goes before the application does, not at static destruction.
    QtEngine() : m_speech(new QTextToSpeech(QCoreApplication::instance()))
    {
        QObject::connect(m_speech, &QTextToSpeech::stateChanged, m_speech,
                         [this](QTextToSpeech::State state) { stateChanged(state); });
    }

    bool usable() const override { return m_speech && m_speech->state() != QTextToSpeech::Error; }

    void say(const QString& text, std::function<void()> finished) override
    {
        m_finished = std::move(finished);
        m_started = false;
        m_speech->say(text);
        if (m_speech->state() == QTextToSpeech::Error)
            finish();
    }

private:
    void stateChanged(QTextToSpeech::State state)
    {
        if (state == QTextToSpeech::Speaking)
            m_started = true;
        else if (state == QTextToSpeech::Error || (state == QTextToSpeech::Ready && m_started))
            finish();
    }

    void finish()
    {
        if (auto f = std::exchange(m_finished, {}))
            f();
    }

    QPointer<QTextToSpeech> m_speech;
    std::function<void()> m_finished;
    bool m_started{false};
};

struct Queue {
    std::unique_ptr<Engine> engine;
    std::deque<QString> waiting;
    bool speaking{false};
    unsigned generation{0}; // a replaced engine's late callbacks are ignored
};

Queue& queue()
{
    static Queue q;
    return q;
}

void speakNext()
{
    Queue& q = queue();
    if (q.speaking || q.waiting.empty())
        return;
    if (!q.engine->usable()) {
        q.waiting.clear();
        return;
    }
    QString text = std::move(q.waiting.front());
    q.waiting.pop_front();
    q.speaking = true;
    const unsigned generation = q.generation;
    q.engine->say(text, [generation] {
        Queue& current = queue();
        if (current.generation != generation)
            return;
        current.speaking = false;
        speakNext();
    });
}

} // namespace

void say(const QString& text)
{
    // Qt's engine reports no change of state for a text with nothing to speak, so such a text would hold the
    // queue for the rest of the run.
    if (text.trimmed().isEmpty())
        return;
    Queue& q = queue();
    if (!q.engine)
        q.engine = std::make_unique<QtEngine>();
    q.waiting.push_back(text);
    speakNext();
}

void setEngineForTests(std::unique_ptr<Engine> engine)
{
    Queue& q = queue();
    ++q.generation;
    q.engine = std::move(engine);
    q.waiting.clear();
    q.speaking = false;
}

} // namespace Speech
