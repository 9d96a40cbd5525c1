// What a decoded chat answer does to the transcript, the speech and the main window.
#include "DesktopFakes.h"
#include "OrvaneTest.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "platform/widgets/Fields.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

class ParseResponseTest : public OrvaneTest {};

} // namespace

// The answer lands under the assistant's label, is shown, spoken without the label, and the window is
// ready for the next prompt.
TEST_F(ParseResponseTest, Effects)
{
    MainWin& main = MainWin::instance(); // its first opening reads the preferences
    Globals::AIResponder = u"ChatGPT:"_s;
    Globals::EnableSpeakResponse = u"True"_s;
    Globals::RequestType = RequestKind::Post;
    Globals::UpdateConversationHistory(u"You:"_s, u"Hi"_s);
    const QString before = Globals::ConversationHistory;
    main.SendButton->setEnabled(false);
    main.SendButton->setText(u"Cancel"_s);
    main.Status->setText(u"Status: 200"_s);

    RecordingSpeech& speech = RecordingSpeech::install();
    Globals::GotServerUsage = true; // the estimate step clears it
    Globals::ParseResponse("ChatGPT: ChatGPT: Hello<br>there ChatGPT:");

    EXPECT_EQ(Globals::ConversationHistory, before + u"ChatGPT:    \r ChatGPT: Hello\rthere ChatGPT:\r\r"_s);
    EXPECT_EQ(Ui::Text(main.ConversationField), Globals::ConversationHistory);
    EXPECT_EQ(speech.spoken, QStringList{u"  Hello\nthere ChatGPT:"_s});
    EXPECT_FALSE(Globals::GotServerUsage);
    EXPECT_TRUE(main.SendButton->isEnabled());
    EXPECT_EQ(main.SendButton->text(), u"Send"_s);
    EXPECT_EQ(main.Status->text(), QString());
    EXPECT_EQ(Globals::RequestType, RequestKind::None);

    // Speech off: nothing spoken; an empty body gives the label alone.
    Globals::EnableSpeakResponse = u"False"_s;
    speech.finishCurrent();
    Globals::ParseResponse({});
    EXPECT_EQ(speech.spoken.size(), 1);
    EXPECT_TRUE(Globals::ConversationHistory.endsWith(u"ChatGPT:    \r\r\r"_s));
}
