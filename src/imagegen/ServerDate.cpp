// The server date and the monthly renewal of the image allowance it drives.
#include "imagegen/ServerDate.h"

#include "state/Globals.h"
#include "chat/RequestSockets.h"
#include "imagegen/ImageGlobals.h"
#include "platform/Clock.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"
#include "settings/core/DataFolders.h"
#include "settings/core/LineFile.h"
#include "settings/SettingsGlobals.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace imagegen {
namespace {
// The leading decimal digits (after blanks) as a number; 0 when there are none.
int leadingNumber(const QString& text)
{
    int value = 0;
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 100000; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return value;
}
} // namespace

QString currentMonth()
{
    if (Globals::ServerDate.size() >= 6)
        return Globals::ServerDate.mid(4, 2);
    return Clock::now().date().toString(u"MM"_s);
}

QuotaLine readQuotaLine(const QString& line)
{
    QuotaLine quota;
    if (Text::startsWith(line, u"#20"_s) && line.size() >= 7) {
        quota.hasMonth = true;
        quota.month = line.mid(5, 2);
        quota.count = leadingNumber(line.mid(3, 2));
    }
    return quota;
}

int monthNumber(const QString& month) { return leadingNumber(month); }

} // namespace imagegen

namespace Globals {

// A plain GET without GetURL's status text: the date is asked for in the background every 10 s.
void GetServerDate()
{
    auto* socket = new MyHTTPSocket(QCoreApplication::instance());
    RequestType = u"DATE"_s;
    socket->rememberRequest();
    socket->get(ServiceEndpoints::serverDate());
}

// Months are compared as numbers: "3" and "03" are the same month.
void UpdateRecordedDate()
{
    const QString path = DataFolders::configFile();
    if (!QFileInfo(path).isFile())
        return;
    const QString current = imagegen::currentMonth();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    LineReader reader(file);
    const imagegen::QuotaLine quota = imagegen::readQuotaLine(ReadFileByLine(reader, imagegen::QUOTA_LINE).trimmed());
    file.close();

    if (!quota.hasMonth || imagegen::monthNumber(quota.month) != imagegen::monthNumber(current)) {
        SetImageGenTokenCount(24);
        return;
    }
    if (quota.count >= 0)
        ImageGenMaxTokens = std::min(quota.count, 24);
}

} // namespace Globals
