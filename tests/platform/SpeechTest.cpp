#include "RecordingSpeech.h"
#include "OrvaneTest.h"

#include "platform/Speech.h"

using namespace Qt::Literals::StringLiterals;

namespace {
class SpeechTest : public OrvaneTest {};

// An engine that can't speak at all.
class DeadEngine : public Speech::Engine {
public:
    bool usable() const override { return false; }
    void say(const QString& text, std::function<void()>) override
    {
        ADD_FAILURE() << "spoke through a dead engine: " << text.toStdString();
    }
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

// Without a working engine texts are dropped silently.
TEST_F(SpeechTest, NoEngineIsSilent)
{
    Speech::setEngineForTests(std::make_unique<DeadEngine>());
    Speech::say(u"nobody hears this"_s);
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
