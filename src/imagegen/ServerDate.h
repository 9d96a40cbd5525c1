#pragma once

#include <QString>

namespace imagegen {

// The config file's line that holds the allowance: "#20", two digits of images left, two of the month.
inline constexpr int QUOTA_LINE = 4;

// The month the image allowance counts by, two characters: the server date's month once a date has
// arrived (characters 5 and 6 of Globals.ServerDate), else the local clock's.
QString currentMonth();

// The quota line (line 4 of the config file, trimmed) read apart: "#20", the count, the month.
struct QuotaLine {
    bool hasMonth = false; // a two-character month is stored
    QString month;
    int count = -1; // -1 when the line has no month
};
QuotaLine readQuotaLine(const QString& line);
// A month's number, read as a number ("03" and "3" are both 3; text that isn't one is 0).
int monthNumber(const QString& month);

} // namespace imagegen
