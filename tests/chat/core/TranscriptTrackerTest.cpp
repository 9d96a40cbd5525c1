#include "chat/core/TranscriptTracker.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Test texts write CR as "|" so the steps read like the transcript.
QString cr(const char* text) { return QString::fromUtf8(text).replace(u'|', u'\r'); }

enum class Op {
    Append,     // an entry added through the tracker
    Mark,       // the request's markers
    Restore,    // and back
    Label,      // the user's label changes with the language
    Load,       // the transcript replaced elsewhere
    EditInside, // a character changed elsewhere, in place
    Show,       // the view brought up to date; `incremental`: only the new text is added
    ViewEdited, // the view's text changed elsewhere
};

struct Step {
    Op op;
    const char* text = "";
    bool incremental = false;
};

} // namespace

// Whatever happens to the transcript, the tracker's route gives the text that replacing over the whole
// transcript gives, and a view kept up to date through it shows exactly the transcript; where nothing
// happened but growth, the view gets only the new text.
TEST(TranscriptTrackerTest, FollowsTheWholeTextRoute)
{
    const Step steps[] = {
        {Op::Show},
        // Plain exchanges: after the first, the view only grows.
        {Op::Restore},
        {Op::Append, "You:    |Hi||"},
        {Op::Show, "", true},
        {Op::Mark},
        {Op::Restore},
        {Op::Append, "AI:    |Hello. You:    |is how you are called.||"},
        {Op::Show, "", true},
        {Op::Restore},
        {Op::Append, "You:    |Again||"},
        {Op::Show, "", true},
        {Op::Mark},
        {Op::Restore},
        {Op::Append, "AI:    |Yes||"},
        {Op::Show, "", true},
        // An answer that holds a marker line, then one with the label in capitals.
        {Op::Restore},
        {Op::Append, "You:    |Quote the marker||"},
        {Op::Mark},
        {Op::Restore},
        {Op::Append, "AI:    |User:    |like this||"},
        {Op::Show, "", true},
        {Op::Restore},
        {Op::Append, "YOU:    |shouting||"},
        {Op::Show},
        {Op::Mark},
        {Op::Restore},
        {Op::Append, "AI:    |Calm||"},
        {Op::Show},
        // A failed request: marked, then turned back with nothing appended.
        {Op::Restore},
        {Op::Append, "You:    |Fails||"},
        {Op::Show, "", true},
        {Op::Mark},
        {Op::Restore},
        {Op::Restore},
        {Op::Append, "You:    |Retry||"},
        {Op::Show, "", true},
        // The language changes while the request is out, then between exchanges.
        {Op::Mark},
        {Op::Label, "Ti:"},
        {Op::Restore},
        {Op::Append, "AI:    |Late||"},
        {Op::Show},
        {Op::Restore},
        {Op::Append, "Ti:    |Zdravo||"},
        {Op::Show, "", true},
        {Op::Mark},
        {Op::Restore},
        {Op::Append, "AI:    |Dober dan||"},
        {Op::Show, "", true},
        {Op::Label, "You:"},
        {Op::Restore},
        {Op::Append, "You:    |Back||"},
        {Op::Show, "", true},
        {Op::Mark},
        {Op::Restore},
        {Op::Append, "AI:    |Ok||"},
        {Op::Show, "", true},
        // A loaded transcript that ends inside a line, marker lines and all, and a change made in place.
        {Op::Load, "User:    |Old||AI:    |Old answer|You:    "},
        {Op::Show},
        {Op::Restore},
        {Op::Append, "|You:    |New||"},
        {Op::Show},
        {Op::Mark},
        {Op::Restore},
        {Op::Append, "AI:    |Fine||"},
        {Op::Show, "", true},
        {Op::Restore},
        {Op::Append, "You:    |More||"},
        {Op::Show, "", true},
        {Op::EditInside},
        {Op::Show},
        {Op::Mark},
        {Op::Restore},
        {Op::Append, "AI:    |Done||"},
        {Op::Show, "", true},
        {Op::Restore},
        {Op::Append, "You:    |Still here||"},
        {Op::Show, "", true},
        // A view brought up to date while the markers are in shows them, and loses them again after.
        {Op::Mark},
        {Op::Show},
        {Op::Restore},
        {Op::Append, "AI:    |Seen||"},
        {Op::Show},
        {Op::Restore},
        {Op::Append, "You:    |Next||"},
        {Op::Show, "", true},
        // The view changed elsewhere is set whole again.
        {Op::ViewEdited},
        {Op::Mark},
        {Op::Restore},
        {Op::Append, "AI:    |And so on||"},
        {Op::Show},
        {Op::Restore},
        {Op::Append, "You:    |End||"},
        {Op::Show, "", true},
    };

    chat::TranscriptTracker tracker;
    QString transcript; // through the tracker
    QString whole;      // replaced over the whole text every time
    QString label = u"You:"_s;
    const QString marker = u"User:    \r"_s;
    QString view;
    quint64 viewStamp = 1;
    int number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++number);
        const QString text = cr(step.text);
        switch (step.op) {
        case Op::Append:
            tracker.append(transcript, text, label);
            whole += text;
            break;
        case Op::Mark:
            tracker.markUserLabels(transcript, label);
            whole = Text::replaceAll(whole, label + u"    \r"_s, marker);
            break;
        case Op::Restore:
            tracker.restoreUserLabels(transcript, label);
            whole = Text::replaceAll(whole, marker, label + u"    \r"_s);
            break;
        case Op::Label:
            label = text;
            break;
        case Op::Load:
            transcript = text;
            whole = text;
            break;
        case Op::EditInside:
            transcript[0] = u'W';
            whole[0] = u'W';
            break;
        case Op::Show: {
            const qsizetype shown = tracker.shownLength(transcript, viewStamp);
            EXPECT_EQ(shown >= 0, step.incremental);
            if (shown >= 0)
                view += QStringView(transcript).mid(shown);
            else
                view = transcript;
            tracker.noteShown(transcript, viewStamp);
            EXPECT_EQ(view, whole);
            break;
        }
        case Op::ViewEdited:
            view = u"something else"_s;
            ++viewStamp;
            break;
        }
        ASSERT_EQ(transcript, whole);
    }
}
