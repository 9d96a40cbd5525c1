#pragma once

#include "platform/widgets/NotInCores.h"

#include <QPlainTextEdit>
#include <QTimer>

// A read-only multi-line field for text that may be very long, such as a chat transcript. Laying out one
// long line takes seconds and dozens of bytes a character, and so does putting megabytes into a document in
// one go; so:
// - text reaches the document in slices, the first at once and the rest on later event-loop turns;
// - a line longer than a few thousand characters is shown as several blocks (after a space where there is
//   one), for display only;
// - what it holds, copies and caret positions are those of the text it was given, without those breaks.
// Text here is in the widget's form (LF line ends); the Ui field helpers convert and call these.
class TranscriptView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TranscriptView(QWidget* parent = nullptr);

    // The longest line shown as one block, and how far back from it a break looks for a space.
    static constexpr qsizetype LongestBlock = 4000;
    static constexpr qsizetype SpaceSearch = 400;
    // How much text reaches the document in one event-loop turn.
    static constexpr qsizetype SliceLength = 128 * 1024;
    // Set on the document while a later slice goes in: for whoever counts edits, the text was given already.
    static constexpr const char* LaterSliceProperty = "orvaneLaterSlice";

    // Both leave the caret and the view at the start, with nothing to undo and nothing modified.
    void setWholeText(const QString& text);
    void appendText(const QString& text);

    // Everything given, whether or not it has reached the document yet.
    QString wholeText() const;
    // True while part of the text waits for a later turn.
    bool isLayingOut() const { return m_next < m_pending.size(); }
    // The document position of a position in the whole text; past what has reached the document: its end.
    int documentPosition(qsizetype textPosition) const;

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    void addSlice();
    // Document positions of the display breaks (each the separator before a continued block) in [from, to).
    QList<int> breaksWithin(int from, int to) const;

    QString m_pending; // text still to add, from m_next on
    qsizetype m_next = 0;
    QTimer m_slices;
    bool m_adding = false;    // the document is changing by our own hand
    bool m_hasBreaks = false; // some block may continue the line before it
};
