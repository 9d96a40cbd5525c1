#include "service/core/TestRequests.h"

namespace testrequests {
namespace {

struct State {
    QString stage;       // the stage waiting for its answer; empty when none
    quint64 stageRun{0}; // grows with every start of a stage and every end of the test
    QString markedKind;  // the kind of the next request that belongs to the stage
};

State& state()
{
    static State s;
    return s;
}

bool sameKind(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

void stageStarted(const QString& stage)
{
    State& s = state();
    s.stage = stage;
    ++s.stageRun;
    s.markedKind.clear();
}

void testEnded() { stageStarted(QString()); }

void markNextRequest(const QString& kind)
{
    if (!state().stage.isEmpty())
        state().markedKind = kind;
}

Tag pendingTag(const QString& kind)
{
    const State& s = state();
    if (s.stage.isEmpty() || s.markedKind.isEmpty() || !sameKind(s.markedKind, kind))
        return {};
    return {s.stage, s.stageRun};
}

Tag takeTag(const QString& kind)
{
    Tag tag = pendingTag(kind);
    if (tag.isTest())
        state().markedKind.clear();
    return tag;
}

bool isCurrent(const Tag& tag)
{
    const State& s = state();
    return tag.isTest() && tag.stageRun == s.stageRun && sameKind(tag.stage, s.stage);
}

QString waitingStage() { return state().stage; }

} // namespace testrequests
