#include "service/core/TestRequests.h"

#include "platform/Text.h"

namespace testrequests {
namespace {

struct State {
    QString stage;                             // the stage waiting for its answer; empty when none
    quint64 stageRun{0};                       // grows with every start of a stage and every end of the test
    RequestKind markedKind{RequestKind::None}; // the kind of the next request that belongs to the stage
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void stageStarted(const QString& stage)
{
    State& s = state();
    s.stage = stage;
    ++s.stageRun;
    s.markedKind = RequestKind::None;
}

void testEnded() { stageStarted(QString()); }

void markNextRequest(RequestKind kind)
{
    if (!state().stage.isEmpty())
        state().markedKind = kind;
}

Tag pendingTag(RequestKind kind)
{
    const State& s = state();
    if (s.stage.isEmpty() || s.markedKind == RequestKind::None || s.markedKind != kind)
        return {};
    return {s.stage, s.stageRun};
}

Tag takeTag(RequestKind kind)
{
    Tag tag = pendingTag(kind);
    if (tag.isTest())
        state().markedKind = RequestKind::None;
    return tag;
}

bool isCurrent(const Tag& tag)
{
    const State& s = state();
    return tag.isTest() && tag.stageRun == s.stageRun && Text::equals(tag.stage, s.stage);
}

QString waitingStage() { return state().stage; }

} // namespace testrequests
