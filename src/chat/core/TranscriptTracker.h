#pragma once

#include <QString>

// Follows the transcript from one change to the next, so that an exchange costs what it adds rather than what
// the conversation already holds: the request's swap of the user's label lines for the "User:" marker and
// back, and how much of the transcript a field already shows.
//
// For the label swap it keeps the transcript's other form beside it, grown with each new entry, and the swap
// is an exchange of the two. It also keeps a shared reference to the text it last saw: Qt copies a shared
// string before changing it, so a transcript changed anywhere else (a loaded conversation, a new chat, a
// test) no longer shares that text and is noticed. Its next swap then replaces over the whole text, as
// ever, and the tracker follows again from there. Both routes give the same text.
namespace chat {

class TranscriptTracker {
public:
    // Appends a chunk to the transcript.
    void append(QString& transcript, const QString& chunk, const QString& userLabel);
    // Every line made of the user's label, four spaces and CR becomes the marker line, and back.
    void markUserLabels(QString& transcript, const QString& userLabel);
    void restoreUserLabels(QString& transcript, const QString& userLabel);

    // How many characters from the start of the transcript are exactly what the view with this stamp was
    // last given through noteShown, or -1 when that isn't known.
    qsizetype shownLength(const QString& transcript, quint64 viewStamp) const;
    // The view with this stamp now shows the whole transcript.
    void noteShown(const QString& transcript, quint64 viewStamp);

private:
    enum class Phase {
        Unknown,
        Clean,  // no marker line; m_other: the text with m_label's lines marked
        Marked, // no line of m_label; m_other: the text with its markers turned back
    };

    bool follows(const QString& transcript) const;
    void follow(const QString& transcript);
    void forget();
    // The whole text turned to `phase` (markers put in, or turned back) and followed from there; the phase
    // before is returned.
    Phase rewrite(QString& transcript, const QString& userLabel, Phase phase);

    QString m_seen; // shares the transcript's text as we left it
    bool m_following = false;
    Phase m_phase = Phase::Unknown;
    QString m_label;
    QString m_other;
    bool m_caseVariants = false; // while clean: a label line spelled in other letter cases than m_label

    quint64 m_viewStamp = 0;
    qsizetype m_shown = -1;
    Phase m_shownPhase = Phase::Unknown;
};

} // namespace chat
