#include "chat/core/TranscriptTracker.h"

#include "state/Globals.h"
#include "chat/core/Entries.h"
#include "platform/Text.h"

#include <utility>

namespace chat {

namespace {

using namespace chat::entries;

QString labelLine(const QString& label) { return label + LABEL_GAP + Globals::CR; }
QString markerLine() { return USER_MARKER + LABEL_GAP + Globals::CR; }

QString marked(QString text, const QString& label)
{
    return Text::replaceAll(std::move(text), labelLine(label), markerLine());
}

QString restored(QString text, const QString& label)
{
    return Text::replaceAll(std::move(text), markerLine(), labelLine(label));
}

// A label line in other letter cases is marked like the others, but comes back spelled as the label.
bool hasCaseVariant(const QString& text, const QString& label)
{
    const QString line = labelLine(label);
    return text.count(line, Qt::CaseInsensitive) != text.count(line, Qt::CaseSensitive);
}

} // namespace

bool TranscriptTracker::follows(const QString& transcript) const
{
    // While we share the text, nothing else can change it in place; an empty text is the same empty text.
    return m_following && m_seen.constData() == transcript.constData() && m_seen.size() == transcript.size();
}

void TranscriptTracker::follow(const QString& transcript)
{
    m_seen = transcript;
    m_following = true;
}

void TranscriptTracker::forget()
{
    m_seen = QString();
    m_following = false;
    m_phase = Phase::Unknown;
    m_other = QString();
    m_shown = -1;
}

void TranscriptTracker::append(QString& transcript, const QString& chunk, const QString& userLabel)
{
    if (!follows(transcript))
        forget();
    // After a CR no label or marker line can run across the join: the chunk's own lines are all there is.
    const bool extend = m_phase == Phase::Clean && userLabel == m_label &&
                        (transcript.isEmpty() || transcript.endsWith(Globals::CR)) &&
                        !containsLabelLine(chunk, USER_MARKER);
    m_seen = QString(); // ours alone again, so the append needs no copy
    transcript += chunk;
    follow(transcript);
    if (extend) {
        // A chunk without a label line, as a long answer is, goes over as it is: no copy, no replace.
        if (containsLabelLine(chunk, userLabel)) {
            m_other += marked(chunk, userLabel);
            m_caseVariants = m_caseVariants || hasCaseVariant(chunk, userLabel);
        } else {
            m_other += chunk;
        }
        return;
    }
    // What a view shows of the text before the chunk is still right.
    if (m_shownPhase == m_phase)
        m_shownPhase = Phase::Unknown;
    m_phase = Phase::Unknown;
    m_other = QString();
}

void TranscriptTracker::markUserLabels(QString& transcript, const QString& userLabel)
{
    if (follows(transcript) && userLabel == m_label) {
        if (m_phase == Phase::Marked)
            return;
        if (m_phase == Phase::Clean) {
            m_seen = QString();
            transcript.swap(m_other);
            follow(transcript);
            m_phase = Phase::Marked;
            if (m_caseVariants) {
                m_other = restored(transcript, userLabel);
                m_caseVariants = false;
                m_shown = -1;
            }
            return;
        }
    }

    const QString previous = transcript;
    const Phase before = rewrite(transcript, userLabel, Phase::Marked);
    m_caseVariants = false; // whatever comes back is spelled as the label
    // A clean text comes back exactly when the markers go: the field that shows it stays right.
    const bool clean = before == Phase::Clean || !Text::contains(previous, markerLine());
    if (clean && !hasCaseVariant(previous, userLabel)) {
        m_other = previous;
        if (m_shownPhase == before)
            m_shownPhase = Phase::Clean;
        return;
    }
    m_other = restored(transcript, userLabel);
    if (transcript != previous)
        m_shown = -1;
    else if (m_shownPhase == before)
        m_shownPhase = Phase::Marked;
}

void TranscriptTracker::restoreUserLabels(QString& transcript, const QString& userLabel)
{
    if (follows(transcript)) {
        if (m_phase == Phase::Clean)
            return;
        if (m_phase == Phase::Marked && userLabel == m_label) {
            m_seen = QString();
            transcript.swap(m_other);
            follow(transcript);
            m_phase = Phase::Clean;
            return;
        }
    }

    const QString previous = transcript;
    const Phase before = rewrite(transcript, userLabel, Phase::Clean);
    m_other = marked(transcript, userLabel);
    m_caseVariants = hasCaseVariant(transcript, userLabel);
    if (transcript != previous)
        m_shown = -1;
    else if (m_shownPhase == before)
        m_shownPhase = Phase::Clean;
}

TranscriptTracker::Phase TranscriptTracker::rewrite(QString& transcript, const QString& userLabel, Phase phase)
{
    if (!follows(transcript))
        forget();
    const Phase before = m_phase;
    m_seen = QString();
    transcript = phase == Phase::Marked ? marked(transcript, userLabel) : restored(transcript, userLabel);
    follow(transcript);
    m_phase = phase;
    m_label = userLabel;
    return before;
}

qsizetype TranscriptTracker::shownLength(const QString& transcript, quint64 viewStamp) const
{
    if (!follows(transcript) || m_shown < 0 || viewStamp != m_viewStamp || m_phase != m_shownPhase ||
        m_shown > transcript.size())
        return -1;
    return m_shown;
}

void TranscriptTracker::noteShown(const QString& transcript, quint64 viewStamp)
{
    if (!follows(transcript)) {
        forget();
        follow(transcript);
    }
    m_viewStamp = viewStamp;
    m_shown = transcript.size();
    m_shownPhase = m_phase;
}

} // namespace chat
