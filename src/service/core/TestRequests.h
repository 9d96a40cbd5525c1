#pragma once

#include "state/RequestKind.h"

#include <QString>

// Which requests belong to the debug tools' endpoint test. The test marks the request it is about to send;
// the request takes the mark when it starts and keeps it as its tag. A reply counts for the test only while
// the stage that sent it is still the one waiting: replies to earlier attempts of a finished stage, to an
// earlier run, or to any other request never count.
namespace testrequests {

struct Tag {
    QString stage;       // "date", "updates", "http", "https", "dalle"; empty for every other request
    quint64 stageRun{0}; // which start of the stage sent it

    bool isTest() const { return !stage.isEmpty(); }
};

// A stage starts (or starts again): replies to requests sent before no longer count.
void stageStarted(const QString& stage);
// The test ended or its window closed: no reply counts any more.
void testEnded();

// The next request of this kind that starts belongs to the running stage.
void markNextRequest(RequestKind kind);
// The mark a request of this kind would take now, without taking it (the transport is chosen before the
// request object exists).
Tag pendingTag(RequestKind kind);
// Every request calls this as it starts: its tag, and the mark is used up.
Tag takeTag(RequestKind kind);

// Whether a reply with this tag counts for the stage now waiting.
bool isCurrent(const Tag& tag);
// The stage now waiting for its answer; empty when none.
QString waitingStage();

} // namespace testrequests
