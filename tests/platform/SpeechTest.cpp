#include "RecordingSpeech.h"
#include "OrvaneTest.h"

#include "platform/Speech.h"

using namespace Qt::Literals::StringLiterals;

namespace {
class SpeechTest : public OrvaneTest {};

// An engine that can't speak until the test says it can; it finishes each text at once.
class FlakyEngine : public Speech::Engine {
public:
    explicit FlakyEngine(bool* alive, QStringList* spoken) : m_alive(alive), m_spoken(spoken) {}
    bool usable() const override { return *m_alive; }
    void say(const QString& text, std::function<void()> finished) override
    {
        if (!*m_alive)
            ADD_FAILURE() << "spoke through a dead engine: " << text.toStdString();
        m_spoken->append(text);
        finished();
    }

private:
    bool* m_alive;
    QStringList* m_spoken;
};
} // namespace

// Texts wait their turn: nothing spoken is cut off, and they are spoken in order.
TEST_F(SpeechTest, QueuesWithoutInterrupting)
{
    RecordingSpeech& engine = RecordingSpeech::install();
    Speech::say(u"first"_s);
    Speech::say(u"second"_s);
    Speech::say(u"third"_s);
    EXPECT_EQ(engine.spoken, QStringList{u"first"_s});

    engine.finishCurrent();
    EXPECT_EQ(engine.spoken, (QStringList{u"first"_s, u"second"_s}));
    engine.finishCurrent();
    engine.finishCurrent();
    EXPECT_EQ(engine.spoken, (QStringList{u"first"_s, u"second"_s, u"third"_s}));
    EXPECT_FALSE(engine.speaking());

    // After a quiet spell the next text goes at once.
    Speech::say(u"fourth"_s);
    EXPECT_EQ(engine.spoken.last(), u"fourth"_s);
}

// Without a working engine texts are dropped silently: never spoken, and not kept either, so nothing stale
// is spoken once the engine works again and the queue is not held up.
TEST_F(SpeechTest, NoEngineIsSilent)
{
    bool alive = false;
    QStringList spoken;
    Speech::setEngineForTests(std::make_unique<FlakyEngine>(&alive, &spoken));
    Speech::say(u"nobody hears this"_s);
    Speech::say(u"nor this"_s);
    EXPECT_TRUE(spoken.isEmpty());

    alive = true;
    Speech::say(u"heard"_s);
    Speech::say(u"heard too"_s);
    EXPECT_EQ(spoken, (QStringList{u"heard"_s, u"heard too"_s}));
}

// A text with nothing to speak never reaches the engine, whose end it would never report: the next answer
// is still spoken.
TEST_F(SpeechTest, EmptyTextsDoNotHoldTheQueue)
{
    RecordingSpeech& engine = RecordingSpeech::install();
    Speech::say(QString());
    Speech::say(u" \r\n\t"_s);
    Speech::say(u"the next answer"_s);
    EXPECT_EQ(engine.spoken, QStringList{u"the next answer"_s});
}
