/*
 * The debug window has three groups: an image-token reset, an endpoint test that runs its stages
 * one after another, and conversation counters. It also holds the `Globals` procedures that write
 * into the window. The Test button sets `StatusUpdateTimer` repeating. On each tick
 * `StatusUpdateTimer_Action` walks the stages in order and starts the first unfinished one by
 * turning `RequestTimer` on. `RequestTimer_Action` then sends that stage's request each period and
 * counts attempts, while `StoreTestResult` drops replies into the stage's result property. A stage
 * ends on an answer or at its attempt limit. Once every stage has ended, `ResetTestState` stops
 * both timers and clears the shared state (`CurrentTest`, `Retries`, the done flags, `m_started`,
 * `TestingInProgress`).
 */
#include "service/DebugTools.h"

#include "app/MainGlobals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "chat/RequestSockets.h"
#include "imagegen/ImageGenerateWin.h"
#include "imagegen/ImageGlobals.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Fields.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBox.h"
#include "platform/ModeTimer.h"
#include "platform/widgets/Shape.h"
#include "platform/Text.h"
#include "service/ServiceGlobals.h"
#include "service/core/AllowanceReset.h"
#include "service/core/TestRequests.h"
#include "state/Globals.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;
using endpointtest::Stage;

namespace {

// `GOOD` and `BAD` colour a stage's final label; the two indicator colours fill the token dot,
// green only when `RemoteTokenPW` is a token.
const QColor GOOD(0, 255, 75);
const QColor BAD(255, 0, 0);
const QColor BLACK(0, 0, 0);
const QColor INDICATOR_GREY(96, 96, 96);
const QColor INDICATOR_GREEN(0, 255, 0);

// The timer periods. The constructor reads `watcherMs` and `firstRequestMs`, and each request
// reads the retry periods, so `setTimingForTests` must run before the window is built to change
// the starting periods.
DebugTools::Timing s_timing;

void setTextColour(QWidget* control, const QColor& colour)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, colour);
    control->setPalette(palette);
}

} // namespace

namespace Globals {

// Does nothing while the debug window is closed. Otherwise it shows the message count and the
// estimated context tokens over the maximum, e.g. "34/4096".
void ShowDebugCounts()
{
    if (!DebugWindowOpen)
        return;
    DebugTools& debug = DebugTools::instance();
    Ui::SetText(debug.DebugMessages, QString::number(ConversationArray.size()));
    Ui::SetText(debug.DebugTotalTokens,
                QString::number(EstimateContextTokens()) + u"/"_s + QString::number(ContextMaxTokens));
}

// Writes into the same label as the message count, so whichever of the two procedures runs last is
// what shows.
void ShowDebugRequestTrace(const QString& trace)
{
    if (DebugWindowOpen)
        Ui::SetText(DebugTools::instance().DebugMessages, trace);
}

// `existing()` is used so a reply arriving with no debug window creates none; names that match no
// stage are dropped.
void StoreTestResult(const QString& stage, const QString& value)
{
    DebugTools* tools = DebugTools::existing();
    const std::optional<Stage> known = endpointtest::stageNamed(stage);
    if (tools && known)
        tools->result(*known) = value;
}

// Uses `instance()`, so a token arriving while no debug window exists builds one to show the
// indicator.
void RemoteImageTokenPWReady()
{
    DebugTools::instance().TokenIndicator->setFillColor(allowancereset::isToken(RemoteTokenPW) ? INDICATOR_GREEN
                                                                                               : INDICATOR_GREY);
}

} // namespace Globals

DebugTools::DebugTools() : Window<DebugTools>({334, 280})
{
    setObjectName(u"DebugTools"_s);
    setAnswersSharedCommands(true);
    setWindowTitle(u"Debug Tools"_s);
    setCarriesMenuBar(true);
    QWidget* c = content();
    const QFont large = Fonts::font(u"System"_s, 12);
    const QFont small = Fonts::font(u"System"_s, 9);
    // Captions are plain text in black; the counters below are fitted labels in the small font.
    const auto label = [&](const QString& name, const QString& text, QRect frame, const QFont& font) {
        auto* control = place(new QLabel(text, c), name, frame, font);
        control->setTextFormat(Qt::PlainText);
        setTextColour(control, BLACK);
        return control;
    };
    const auto counter = [&](const QString& name, const QString& text, QRect frame) {
        auto* control = place(new FittedLabel(c), name, frame, small);
        control->setText(text);
        setTextColour(control, BLACK);
        return control;
    };
    // A group box only frames its controls (they are the window's, as in the form): it takes no clicks,
    // so the Test button inside its area stays usable.
    const auto group = [&](const QString& name, const QString& title, QRect frame) {
        auto* box = place(new QGroupBox(title, c), name, frame, large);
        // Boxes placed after a control stack above it, as `GroupBox2` does over `Testbutton`;
        // without this attribute the box would swallow that button's clicks.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        return box;
    };

    GroupBox1 = group(u"GroupBox1"_s, u"Reset Image Token Limit"_s, {8, 5, 310, 59});
    PushButton1 = place(new QPushButton(u"Reset"_s, c), u"PushButton1"_s, {239, 30, 69, 20}, large);
    StaticText2 = label(u"StaticText2"_s, u"Password:"_s, {20, 30, 75, 20}, large);
    TokenPassword = place(new QLineEdit(c), u"TokenPassword"_s, {92, 29, 123, 22}, large);
    TokenPassword->setEchoMode(QLineEdit::Password);
    // The dot stays grey until `RemoteImageTokenPWReady` reports a token.
    TokenIndicator = place(new Shape(Shape::Oval, c), u"TokenIndicator"_s, {224, 36, 8, 8});
    TokenIndicator->setFillColor(INDICATOR_GREY);
    TokenIndicator->setBorder(BLACK, 1);
    Testbutton = place(new QPushButton(u"Test"_s, c), u"Testbutton"_s, {255, 116, 57, 20}, large);
    GroupBox2 = group(u"GroupBox2"_s, u"Test Endpoints"_s, {8, 76, 310, 66});
    StaticText1 = label(u"StaticText1"_s, u"HTTP:"_s, {20, 96, 38, 13}, small);
    StaticText3 = label(u"StaticText3"_s, u"Updates:"_s, {123, 96, 45, 13}, small);
    StaticText4 = label(u"StaticText4"_s, u"Date:"_s, {20, 122, 38, 13}, small);
    StaticText5 = label(u"StaticText5"_s, u"DALLE:"_s, {123, 109, 38, 13}, small);
    StaticText6 = label(u"StaticText6"_s, u"HTTPS:"_s, {20, 109, 38, 13}, small);
    StatusHTTP = counter(u"StatusHTTP"_s, u"OFFLINE"_s, {57, 96, 54, 13});
    StatusHTTPS = counter(u"StatusHTTPS"_s, u"OFFLINE"_s, {57, 109, 54, 13});
    StatusUpdates = counter(u"StatusUpdates"_s, u"OFFLINE"_s, {175, 96, 54, 13});
    StatusDalle = counter(u"StatusDalle"_s, u"OFFLINE"_s, {175, 109, 54, 13});
    StatusDate = counter(u"StatusDate"_s, u"OFFLINE"_s, {57, 122, 54, 13});
    // Both timers start off. `RequestTimer` begins with the first-request period, and
    // `RequestTimer_Action` and a stage's success change it later.
    StatusUpdateTimer = new ModeTimer(this, s_timing.watcherMs, ModeTimer::Off, [this] { StatusUpdateTimer_Action(); });
    StatusUpdateTimer->setObjectName(u"StatusUpdateTimer"_s);
    RequestTimer = new ModeTimer(this, s_timing.firstRequestMs, ModeTimer::Off, [this] { RequestTimer_Action(); });
    RequestTimer->setObjectName(u"RequestTimer"_s);
    StaticText7 = label(u"StaticText7"_s, u"Attempt #:"_s, {123, 122, 52, 13}, small);
    AttemptLabel = label(u"AttemptLabel"_s, u"0"_s, {175, 122, 54, 13}, small);
    GroupBox3 = group(u"GroupBox3"_s, u"Conversation Debug"_s, {8, 154, 310, 94});
    // Checked and disabled: it only shows that trimming is on and can't be switched from here.
    DebugTrimConvo = place(new QCheckBox(u"Trimming Enabled"_s, c), u"DebugTrimConvo"_s, {14, 172, 137, 20}, small);
    DebugTrimConvo->setChecked(true);
    DebugTrimConvo->setEnabled(false);
    StaticText8 = label(u"StaticText8"_s, u"Max Tokens:"_s, {14, 192, 58, 20}, small);
    // The counters reach the group's right edge: "34/4096" or a long message trace read whole, or visibly cut.
    DebugMaxTokens = counter(u"DebugMaxTokens"_s, u"1000"_s, {119, 192, 193, 20});
    DebugTotalTokensLabel = label(u"DebugTotalTokensLabel"_s, u"Total Tokens:"_s, {14, 208, 63, 20}, small);
    DebugTotalTokens = counter(u"DebugTotalTokens"_s, u"0"_s, {120, 208, 192, 20});
    DebugMessagesLable = label(u"DebugMessagesLable"_s, u"Messages In Memory:"_s, {14, 224, 101, 20}, small);
    DebugMessages = counter(u"DebugMessages"_s, u"0"_s, {120, 223, 192, 21});
    PushButton2 =
        place(new QPushButton(u"Retry HTTPS Initialisation"_s, c), u"PushButton2"_s, {8, 254, 174, 20}, large);

    connect(PushButton1, &QPushButton::clicked, this, &DebugTools::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &DebugTools::PushButton2_Action);
    connect(Testbutton, &QPushButton::clicked, this, &DebugTools::Testbutton_Action);
}

// Ends any stage marking still held, even when the window is deleted mid-test.
DebugTools::~DebugTools() { testrequests::testEnded(); }

void DebugTools::setTimingForTests(const Timing& timing) { s_timing = timing; }

// Replaces the design text "1000" with the current maximum.
void DebugTools::Event_Open() { DebugMaxTokens->setText(QString::number(Globals::MaxTokens)); }

void DebugTools::Event_Close()
{
    ResetTestState();
    Globals::DebugWindowOpen = false;
}

// Ctrl+W clears the test state and the open flag before closing, just as `Event_Close` does; the
// key is still reported unhandled.
bool DebugTools::Event_KeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier)) {
        ResetTestState();
        Globals::DebugWindowOpen = false;
        close();
    }
    return false;
}

void DebugTools::PushButton1_Action()
{
    // `resetPassword` puts the reason here when it couldn't read the file; an empty string means
    // the file was read.
    QString unreadable;
    const QString password = allowancereset::resetPassword(&unreadable);
    if (!allowancereset::allows(TokenPassword->text(), password, Globals::RemoteTokenPW)) {
        // The password may well be right: the file that holds it is what failed.
        Ui::MsgBox(unreadable.isEmpty()
                       ? u"Incorrect Password"_s
                       : u"The diagnostics file (orvane-diagnostics.conf) could not be read: %1. The "
                         "reset password can't be checked until it can be read again."_s.arg(unreadable));
        return;
    }
    // The new count is written behind the window; the user hears once it is on disk, or that it is not.
    const auto told = [](bool stored) {
        // Called with false both when the write fails later and when it could not be started, as
        // the call at the end of this method shows.
        if (!stored) {
            Ui::MsgBox(u"Token reset failed. Could not update the config file."_s);
            return;
        }
        // `instance()` builds the image window if it doesn't exist. Generate and the prompt are
        // enabled only when tokens are left, and the prompt is emptied only then.
        ImageGenerateWin& image = ImageGenerateWin::instance();
        const int left = Globals::ImageGenMaxTokens;
        image.ImageGenTokens->setText(QString::number(left));
        image.GenerateImageButton->setEnabled(left > 0);
        if (auto* prompt = image.findChild<QLineEdit*>(u"ImagePrompt"_s)) {
            prompt->setEnabled(left > 0);
            if (left > 0)
                prompt->clear();
        }
        // The prompt may have been empty already (the window set up again meanwhile): Generate then still
        // follows the window's own rule.
        image.ImagePrompt_TextChange();
        Ui::MsgBox(u"Image generation tokens have been reset to "_s + QString::number(left));
    };
    // 24 is the count written. If `SetImageGenTokenCount` returns false, the callback is run here
    // with false.
    if (!Globals::SetImageGenTokenCount(24, nullptr, told))
        told(false);
}

// Resets the retry count and sets the main window's HTTPS timer repeating; `instance()` builds the
// main window if needed.
void DebugTools::PushButton2_Action()
{
    Globals::RequestRetries = 0;
    MainWin::instance().HTTPSTimer->setMode(ModeTimer::Repeating);
}

namespace {

// Each stage's result property, label and done flag, in the order of the stages.
struct StageMembers {
    // Member pointers let one loop reach each stage's property, status label and flag. The table
    // is indexed by the `Stage` value, so its rows must stay in the enum's order.
    QString DebugTools::*result;
    QLabel* DebugTools::*label;
    bool DebugTools::*done;
};
constexpr StageMembers STAGE_MEMBERS[] = {
    {&DebugTools::ResponseDate, &DebugTools::StatusDate, &DebugTools::TestCompleteDate},
    {&DebugTools::ResponseUpdates, &DebugTools::StatusUpdates, &DebugTools::TestCompleteUpdates},
    {&DebugTools::ResponseHTTP, &DebugTools::StatusHTTP, &DebugTools::TestCompleteHTTP},
    {&DebugTools::ResponseHTTPS, &DebugTools::StatusHTTPS, &DebugTools::TestCompleteHTTPS},
    {&DebugTools::ResponseDalle, &DebugTools::StatusDalle, &DebugTools::TestCompleteDalle},
};

const StageMembers& membersOf(Stage stage) { return STAGE_MEMBERS[static_cast<std::size_t>(stage)]; }

} // namespace

// These three accessors return references into this window's own members, so writing through them
// changes the stage's state directly.
QString& DebugTools::result(Stage stage) { return this->*membersOf(stage).result; }

QLabel* DebugTools::label(Stage stage) { return this->*membersOf(stage).label; }

bool& DebugTools::done(Stage stage) { return this->*membersOf(stage).done; }

void DebugTools::showResult(Stage stage, const QString& text, const QColor& colour)
{
    QLabel* control = label(stage);
    setTextColour(control, colour);
    control->setText(text);
}

// The button stays disabled until `ResetTestState` enables it again. The labels return to
// "OFFLINE" only when no test is current.
void DebugTools::Testbutton_Action()
{
    Testbutton->setEnabled(false);
    StatusUpdateTimer->setMode(ModeTimer::Repeating);
    if (CurrentTest.isEmpty())
        for (const auto& rule : endpointtest::stages())
            showResult(rule.stage, u"OFFLINE"_s, BLACK);
}

// A trace: the first tick clears the Date result and starts it, setting `m_started[0]`, the
// current test and "Testing..", then breaks at Updates because Date isn't done. Later ticks count
// retries until an answer arrives or the limit is reached, and either way Date is marked done.
// Updates then starts, on that same tick after a failure or on the next tick after an answer.
void DebugTools::StatusUpdateTimer_Action()
{
    const auto all = endpointtest::stages();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // A stage runs once the one before is done.
        if (i > 0 && !done(all[i - 1].stage))
            break;
        const Stage stage = all[i].stage;
        const QString name = endpointtest::nameOf(stage);
        QString& answer = result(stage);
        // A stage starts with no answer: whatever its property held before (another request's reply, the
        // probe's verdict) was not an answer to this stage's requests.
        if (!done(stage) && !m_started[i])
            answer.clear();
        if (!endpointtest::hasAnswer(stage, answer) && !done(stage)) {
            if (RequestTimer->mode() == ModeTimer::Off) {
                m_started[i] = true;
                CurrentTest = name;
                testrequests::stageStarted(name);
                // The label keeps its current colour while it shows "Testing..".
                showResult(stage, u"Testing.."_s, label(stage)->palette().color(QPalette::WindowText));
                Globals::TestingInProgress = true;
                RequestTimer->setMode(ModeTimer::Repeating);
            }
            // `Retries` counts the requests sent by `RequestTimer_Action` for this stage.
            if (Retries >= all[i].attemptLimit) {
                RequestTimer->setMode(ModeTimer::Off);
                showResult(stage, u"FAIL"_s, BAD);
                Retries = 0;
                AttemptLabel->setText(u"0"_s);
                done(stage) = true;
                const bool last = i + 1 == all.size();
                // The next stage is made current at once, and the loop's next pass begins it on
                // this same tick; the testing flag stays on while stages remain.
                CurrentTest = last ? QString() : endpointtest::nameOf(all[i + 1].stage);
                testrequests::testEnded();
                if (!last)
                    Globals::TestingInProgress = true;
                answer.clear();
            }
        } else if (Text::equals(CurrentTest, name) && !done(stage)) {
            RequestTimer->setMode(ModeTimer::Off);
            // Restoring the first-request period makes the next stage's first request wait as long
            // as this one's did.
            RequestTimer->setPeriod(s_timing.firstRequestMs);
            Retries = 0;
            AttemptLabel->setText(u"0"_s);
            const endpointtest::Shown shown = endpointtest::shownFor(stage, answer);
            if (shown.kind == endpointtest::Shown::Kind::Good)
                showResult(stage, shown.text, GOOD);
            else if (shown.kind == endpointtest::Shown::Kind::Fail)
                showResult(stage, shown.text, BAD);
            done(stage) = true;
            testrequests::testEnded();
        }
    }
    // Once every stage is done, `ResetTestState` clears the results and flags and enables Test
    // again; the stage labels keep their last text.
    bool allDone = true;
    for (const auto& rule : all)
        allDone = allDone && done(rule.stage);
    if (allDone)
        ResetTestState();
}

// Does nothing when the current test names no stage. Date and Updates mark the kind of their next
// request before sending, while HTTP and HTTPS both queue a "Testing" chat as a post.
void DebugTools::RequestTimer_Action()
{
    const std::optional<Stage> stage = endpointtest::stageNamed(CurrentTest);
    if (!stage)
        return;
    switch (*stage) {
    case Stage::Date:
        testrequests::markNextRequest(RequestKind::Date);
        Globals::GetServerDate();
        break;
    case Stage::Updates:
        testrequests::markNextRequest(RequestKind::Get);
        Globals::GetUpdateData();
        break;
    case Stage::Http:
    case Stage::Https:
        Globals::RequestType = RequestKind::Post;
        Globals::PostContent = u"Testing"_s;
        MainWin::instance().QueueChat(Globals::PostContent, true);
        break;
    case Stage::Dalle: {
        // Marked when it goes: a request waiting for start-up to settle would leave the mark for another's.
        const auto send = [] {
            testrequests::markNextRequest(RequestKind::Image);
            (new MyHTTPSocket(QCoreApplication::instance()))->GenerateImage();
        };
        // When `DeferUntilStartupSettled` doesn't take the send, it runs now.
        if (!Globals::DeferUntilStartupSettled(this, send))
            send();
        break;
    }
    }
    // After the first request, Dalle waits the image retry period and every other stage the plain
    // retry period.
    RequestTimer->setPeriod(*stage == Stage::Dalle ? s_timing.imageRetryMs : s_timing.retryMs);
    ++Retries;
    AttemptLabel->setText(QString::number(Retries));
}

// Also runs when the window closes or is closed by key, and when every stage has finished.
void DebugTools::ResetTestState()
{
    StatusUpdateTimer->setMode(ModeTimer::Off);
    RequestTimer->setMode(ModeTimer::Off);
    Globals::TestingInProgress = false;
    testrequests::testEnded();
    for (const auto& rule : endpointtest::stages()) {
        done(rule.stage) = false;
        result(rule.stage).clear();
    }
    // Clearing these makes each stage's result property be emptied again at the start of the next
    // run.
    std::fill(std::begin(m_started), std::end(m_started), false);
    Retries = 0;
    CurrentTest.clear();
    Testbutton->setEnabled(true);
    // This also runs while the program closes its windows: only status lines that exist are emptied (a
    // fresh window starts with an empty one anyway).
    if (MainWin* main = MainWin::existing())
        main->Status->clear();
    if (ImageGenerateWin* image = ImageGenerateWin::existing())
        image->ImageGenerationStatus->clear();
}
