// The usage level on the main window's usage button, and the alert to the maker's proxy when the shared
// key's usage reaches Moderate or High.
#include "state/Globals.h"
#include "app/MainGlobals.h"
#include "app/MainWin.h"
#include "platform/widgets/Pictures.h"
#include "chat/RequestSockets.h"
#include "platform/BackgroundWrites.h"
#include "platform/Files.h"
#include "platform/widgets/MessageBox.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"
#include "service/ServiceGlobals.h"
#include "settings/core/DataFolders.h"
#include "usage/UsageGlobals.h"
#include "usage/core/UsageFigures.h"
#include "usage/core/UsageFileCopy.h"
#include "usage/core/UsageFiles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

bool isAlertLevel(const QString& level)
{
    return Text::equals(level, usage::LevelModerate) || Text::equals(level, usage::LevelHigh);
}

// The level the usage button shows now.
constexpr char SHOWN_LEVEL[] = "orvaneUsageLevel";

bool isModerate(const QString& level) { return Text::equals(level, usage::LevelModerate); }

QString alertsFilePath() { return DataFolders::appDataFolder() + u"/usage-alerts"_s; }

// This run's memory of an alert given: one per level and month, also when the alerts file can't be written.
QString givenKey(const QString& month, const QString& level)
{
    return month + u' ' + (isModerate(level) ? usage::LevelModerate : usage::LevelHigh);
}

// Runs `then` on the loop turn after the window's next paint, and goes.
class AfterPaint : public QObject {
public:
    AfterPaint(QWidget* window, std::function<void()> then) : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, QCoreApplication::instance(), m_then);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

// The warning comes after what brought the usage is on screen: building a box takes tens of milliseconds,
// which the answer doesn't wait for. Never from inside the reply handler either.
void showAfterNextPaint(const QString& warning)
{
    const auto show = [warning] { Ui::MsgBox(warning); };
    MainWin* main = MainWin::existing();
    if (!main || !main->isVisible() || main->isMinimized()) {
        QTimer::singleShot(0, QCoreApplication::instance(), show);
        return;
    }
    new AfterPaint(main, show);
    // A paint is due whatever else changed: a single pixel is drawn again at the least.
    main->update(0, 0, 1, 1);
}

bool alertDue(const QString& level)
{
    return Globals::APIKey.isEmpty() && isAlertLevel(level) && !Globals::UsageAlertAlreadyRecorded(level);
}

} // namespace

namespace Globals {

QString UsageLevelFromTotals(double costMicroUSD, double tokens)
{
    return usage::levelFromTotals(costMicroUSD, tokens);
}

void UpdateUsageIndicator()
{
    const QString month = usage::currentMonth();
    const QString path = usage::usageFilePath();
    usage::Totals totals;
    bool exists = false;
    // A file that is there but can't be read shows zero totals and is left alone.
    if (const std::optional<usage::MonthUsage> read = usage::usageFileMonth(path, month, &exists); read && exists) {
        totals = usage::totalsOf(*read);
        if (!read->thisMonth)
            usage::startMonth(path, month);
    }
    const QString level = UsageLevelFromTotals(totals.costMicroUSD, totals.tokens());

    QToolButton* button = MainWin::instance().UsageButton;
    // Most answers leave the level as it was: the button is then not drawn again.
    if (button->property(SHOWN_LEVEL).toString() != level) {
        button->setIcon(Text::equals(level, usage::LevelHigh)       ? Pictures::GraphHigh()
                        : Text::equals(level, usage::LevelModerate) ? Pictures::GraphMid()
                                                                    : Pictures::GraphLow());
        const QString help = u"Shared API usage: "_s + level + u". Click for details."_s;
        button->setToolTip(help);
        button->setWhatsThis(help);
        button->setProperty(SHOWN_LEVEL, level);
    }
    UsageLevelPublic = level;

    if (!isAlertLevel(level))
        return;
    // Alerts are for users of the shared key: whether this user is one is known once the keyring answers; the
    // e-mail they carry is settled by the one-second start-up step.
    if (DeferUntilStartupSettled(QCoreApplication::instance(), [] { UpdateUsageIndicator(); }))
        return;
    // Another request's answer is still to come or being handled: the alert waits for it.
    if (RequestSocket::otherRequestInFlight(RequestKind::UsageAlert)) {
        PendingUsageAlertLevel = level;
        PendingUsageAlertCost = totals.costMicroUSD;
        PendingUsageAlertTokens = totals.tokens();
        PendingUsageAlertImages = totals.images;
        return;
    }
    ReportUsageAlert(level, totals.costMicroUSD, totals.tokens(), totals.images);
    NotifySharedUsageLevel(level);
}

void TryStartupUsageCheck()
{
    if (StartupUsageCheckDone || !AppValidationDone || !NoticeSettled() || ServerDate.size() <= 5)
        return;
    InitialNetworkRequestsDone = true;
    StartupUsageCheckDone = true;
    UpdateUsageIndicator();
}

bool UsageAlertAlreadyRecorded(const QString& level)
{
    const QString month = usage::currentMonth();
    if (isAlertLevel(level) && UsageAlertsGiven.contains(givenKey(month, level)))
        return true;
    bool exists = false;
    // A write still on its way to disk (or waiting for room there) is the file as the program means it.
    const QString path = alertsFilePath();
    const std::optional<QByteArray> queued = BackgroundWrites::intended(path);
    const std::optional<QString> text = queued ? QString::fromUtf8(*queued) : usage::readSmallFile(path, &exists);
    return text && usage::alertRecorded(*text, month, level);
}

void ReportUsageAlert(const QString& level, double costMicroUSD, double tokens, double images)
{
    if (!alertDue(level))
        return;
    RequestType = RequestKind::UsageAlert;
    QObject* app = QCoreApplication::instance();
    RequestSocket* socket = HttpsEnabled ? static_cast<RequestSocket*>(new HTTPSSocket(app))
                                         : static_cast<RequestSocket*>(new MyHTTPSocket(app));
    const QString email = CurrentHiddenUserEmail;
    socket->setRequestHeaders(usage::alertHeaders(level, email, tokens, images, costMicroUSD));
    socket->setPostContent("{}", u"application/json"_s);
    socket->rememberRequest(); // also the background requests' limits
    // The TLS class goes to the address's https:// form.
    socket->post(ServiceEndpoints::usageAlert());
}

void NotifySharedUsageLevel(const QString& level)
{
    if (!alertDue(level))
        return;
    const QString month = usage::currentMonth();
    if (!Files::makePrivateFolder(DataFolders::appDataFolder()).isEmpty())
        return;
    const bool moderate = isModerate(level) || UsageAlertAlreadyRecorded(usage::LevelModerate);
    const bool high = !isModerate(level) || UsageAlertAlreadyRecorded(usage::LevelHigh);
    UsageAlertsGiven.append(givenKey(month, level));
    const QString path = alertsFilePath();
    BackgroundWrites::WriteOptions options;
    options.permissions = Files::PrivateFile;
    options.invisible = true;
    // Over a file another instance wrote meanwhile, the levels it noted stay noted beside ours.
    options.rebase = [month, moderate, high](const std::optional<QByteArray>& now) {
        const QString text = now ? QString::fromUtf8(*now) : QString();
        return usage::alertsFileText(month, moderate || usage::alertRecorded(text, month, usage::LevelModerate),
                                     high || usage::alertRecorded(text, month, usage::LevelHigh));
    };
    BackgroundWrites::writeFile(path, usage::alertsFileText(month, moderate, high), std::move(options));
    showAfterNextPaint(usage::alertWarning(level));
}

void FlushPendingUsageAlert()
{
    if (PendingUsageAlertLevel.isEmpty())
        return;
    if (Text::equals(MainWin::instance().SendButton->text(), u"Cancel"_s))
        return;
    const QString level = std::exchange(PendingUsageAlertLevel, QString());
    const double cost = std::exchange(PendingUsageAlertCost, 0);
    const double tokens = std::exchange(PendingUsageAlertTokens, 0);
    const double images = std::exchange(PendingUsageAlertImages, 0);
    ReportUsageAlert(level, cost, tokens, images);
    NotifySharedUsageLevel(level);
}

} // namespace Globals
