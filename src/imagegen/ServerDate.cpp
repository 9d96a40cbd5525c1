// The server date and the monthly renewal of the image allowance it drives.
#include "state/Globals.h"
#include "chat/RequestSockets.h"
#include "imagegen/ImageGlobals.h"
#include "imagegen/core/Allowance.h"
#include "platform/ServiceEndpoints.h"
#include "settings/core/DataFolders.h"
#include "settings/core/LineFile.h"
#include "settings/core/SettingsCoreGlobals.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace Globals {

// A plain GET without GetURL's status text: the date is asked for in the background every 10 s.
void GetServerDate()
{
    auto* socket = new MyHTTPSocket(QCoreApplication::instance());
    RequestType = RequestKind::Date;
    socket->rememberRequest();
    socket->get(ServiceEndpoints::serverDate());
}

// Months are compared as numbers: "3" and "03" are the same month.
void UpdateRecordedDate()
{
    const QString path = DataFolders::configFile();
    if (!LineFile::exists(path))
        return;
    const QString current = imagegen::currentMonth();
    const std::optional<QByteArray> bytes = LineFile::read(path);
    if (!bytes)
        return;
    LineReader reader(*bytes);
    const imagegen::QuotaLine quota = imagegen::readQuotaLine(ReadFileByLine(reader, imagegen::QUOTA_LINE).trimmed());

    if (!quota.hasMonth || imagegen::monthNumber(quota.month) != imagegen::monthNumber(current)) {
        SetImageGenTokenCount(imagegen::MONTHLY_IMAGES);
        return;
    }
    if (quota.count >= 0)
        ImageGenMaxTokens = std::min(quota.count, imagegen::MONTHLY_IMAGES);
}

} // namespace Globals
