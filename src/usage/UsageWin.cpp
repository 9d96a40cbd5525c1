/*
 * Builds the usage window with a fixed 284×266 content area: a level line with a traffic-light
 * picture, an appeal text, a read-only details field, and two buttons, one for tips and one
 * opening the funding page. ShowUsageDetails fills the window from the current month in the usage
 * file and then brings it to the front. Ctrl+W closes the window.
 */
#include "usage/UsageWin.h"

#include "state/Globals.h"
#include "platform/widgets/Pictures.h"
#include "platform/widgets/Fields.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBox.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"
#include "platform/widgets/WebPages.h"
#include "usage/UsageGlobals.h"
#include "usage/core/UsageFigures.h"
#include "usage/core/UsageFileCopy.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// The appeal's lines break on "\r"; the constructor passes it through Ui::toFieldText before the
// label gets it.
QString contributionAppeal()
{
    return u"If your usage is moderate - high, please consider subscribing to a monthly API contribution at \r"_s +
           ServiceEndpoints::fundingPage() + u" to help cover your usage (around $5 - $8/month is ideal).\r\r"_s +
           u"A small number of heavy users can quickly consume the shared monthly budget, which affects everyone "_s +
           u"using the app."_s;
}

// Plain-text format shows any markup-like characters in the text as they are.
QLabel* staticText(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

UsageWin::UsageWin() : Window<UsageWin>({284, 266})
{
    setObjectName(u"UsageWin"_s);
    setWindowTitle(u"Usage"_s);
    setCloseButtonOnly();
    // Equal minimum and maximum sizes keep the content at 284×266, so it can't be resized.
    setContentMinimumSize({284, 266});
    setContentMaximumSize({284, 266});

    const QFont system12 = Fonts::font(u"System"_s, 12);
    const QFont system9 = Fonts::font(u"System"_s, 9);
    QWidget* c = content();
    usageLabel = place(staticText(c, u"Your usage this month is:"_s), u"usageLabel"_s, {15, 14, 165, 20}, system12);
    usagelevellabel = place(staticText(c, {}), u"usagelevellabel"_s, {205, 14, 100, 20}, system12);
    trafficlight = place(new QLabel(c), u"trafficlight"_s, {184, 16, 16, 16});
    trafficlight->setScaledContents(true);
    trafficlight->setFocusPolicy(Qt::NoFocus);
    // The details field sits at y 162, under the "Usage Details:" heading placed at y 137.
    usageDetails = place(new QPlainTextEdit(c), u"usageDetails"_s, {15, 162, 253, 58}, system9);
    usageDetails->setReadOnly(true);
    usageDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StaticText2 = place(staticText(c, u"Usage Details:"_s), u"StaticText2"_s, {15, 137, 100, 20}, system12);
    StaticText3 =
        place(staticText(c, Ui::toFieldText(contributionAppeal())), u"StaticText3"_s, {15, 37, 253, 98}, system9);
    StaticText3->setWordWrap(true);
    PushButton1 = place(new QPushButton(u"Usage tips"_s, c), u"PushButton1"_s, {14, 232, 89, 20}, system12);
    PushButton2 = place(new QPushButton(u"API Contributions"_s, c), u"PushButton2"_s, {138, 232, 130, 20}, system12);
    // Neither button is auto-default, so giving one of them focus doesn't make it the default
    // button.
    PushButton1->setAutoDefault(false);
    PushButton2->setAutoDefault(false);

    connect(PushButton1, &QPushButton::clicked, this, &UsageWin::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &UsageWin::PushButton2_Action);
}

void UsageWin::PushButton1_Action()
{
    Ui::MsgBox(u"Usage Tips:\r\r- Use low-cost models for simple subjects (GPT 5.6 Luna, mini, nano etc.)\r"_s
               u"- Start new conversations regularly instead of keeping long ones"_s);
}

void UsageWin::PushButton2_Action() { WebPages::openAddress(ServiceEndpoints::fundingPage()); }

// Ctrl+W closes the window; false is returned for every key, this one included, so no key is
// reported as handled.
bool UsageWin::Event_KeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier))
        close();
    return false;
}

namespace Globals {

void ShowUsageDetails()
{
    bool exists = false;
    // A file that can't be read shows no usage.
    const std::optional<usage::MonthUsage> read =
        usage::usageFileMonth(usage::usageFilePath(), usage::currentMonth(), &exists);
    // An unread file gives an empty MonthUsage, so the level and details are worked out as for a
    // month with no usage.
    const usage::Details details = usage::usageDetails(read.value_or(usage::MonthUsage()));

    UsageWin& window = UsageWin::instance();
    // High shows red and Moderate orange; any other level, an empty one included, shows green.
    window.trafficlight->setPixmap(Text::equals(details.level, usage::LevelHigh)       ? Pictures::indicatorred()
                                   : Text::equals(details.level, usage::LevelModerate) ? Pictures::indicatororange()
                                                                                       : Pictures::indicatorgreen());
    window.usagelevellabel->setText(details.level);
    Ui::SetText(window.usageDetails, details.text);
    // The window is shown only after the level, the picture and the text are all set.
    window.ShowInFront();
}

QString FormatTokenCount(double count) { return usage::formatTokenCount(count); }

} // namespace Globals
