/*
 * Reads and builds the config file's quota line and picks the month the allowance counts by.
 * readQuotaLine and monthNumber serve the monthly renewal, and quotaLine and withQuotaLine produce
 * the line to write back.
 */
#include "imagegen/core/Allowance.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "state/Globals.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace imagegen {

QString currentMonth()
{
    // Six characters are needed for mid(4, 2) to give two, so "YYYYMMDD" yields "MM".
    if (Globals::ServerDate.size() >= 6)
        return Globals::ServerDate.mid(4, 2);
    return Clock::now().date().toString(u"MM"_s);
}

int imagesLeft(const QString& line)
{
    if (!Text::startsWith(line, u"#20"_s) || line.size() < 5)
        return 0;
    // "#2005" gives 5, and a stored "#2099" is capped to 24.
    return int(std::clamp<qint64>(Text::leadingInteger(line.mid(3, 2)), 0, MONTHLY_IMAGES));
}

QuotaLine readQuotaLine(const QString& line)
{
    QuotaLine quota;
    if (Text::startsWith(line, u"#20"_s) && line.size() >= 7) {
        quota.hasMonth = true;
        quota.month = line.mid(5, 2);
        quota.count = int(Text::leadingInteger(line.mid(3, 2)));
    }
    return quota;
}

int monthNumber(const QString& month) { return int(Text::leadingInteger(month)); }

QString quotaLine(int count, const QString& month)
{
    // Count 5 in month "03" gives "#200503", and a count of 30 is written as 24.
    return u"#20"_s + u"%1"_s.arg(std::clamp(count, 0, MONTHLY_IMAGES), 2, 10, QChar(u'0')) + month;
}

QStringList withQuotaLine(QStringList lines, const QString& line)
{
    // Two lines become four: two "_p:" fillers are added, then the fourth is replaced.
    while (lines.size() < QUOTA_LINE)
        lines.append(u"_p:"_s);
    lines[QUOTA_LINE - 1] = line;
    return lines;
}

bool allowanceLifted() { return !Globals::APIKey.isEmpty() || !Globals::UserDalleEndpoint.isEmpty(); }

} // namespace imagegen
