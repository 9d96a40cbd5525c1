#pragma once

#include <QString>
#include <QStringList>

// The monthly image allowance as the config file keeps it: line 4, "#20", two digits of images left and
// two characters of the month they belong to ("#200503": 5 images left in March). The "#20" is a marker,
// not part of a year: the line never holds one.
namespace imagegen {

inline constexpr int QUOTA_LINE = 4;
inline constexpr int MONTHLY_IMAGES = 24;

// The month the allowance counts by, two characters: the server date's month once a date has arrived
// (characters 5 and 6 of Globals.ServerDate), else the local clock's.
QString currentMonth();

// The images left that a trimmed quota line holds, 0 to 24; 0 when it is no quota line.
int imagesLeft(const QString& line);

// The quota line read for the monthly renewal: its month needs the whole seven characters.
struct QuotaLine {
    bool hasMonth{false}; // a two-character month is stored
    QString month;
    int count{-1}; // as written ("-1" reads as -1); -1 when the line has no month
};
QuotaLine readQuotaLine(const QString& line);
// A month's number ("03" and " 3" are both 3; text that isn't one is 0).
int monthNumber(const QString& month);

// The line for `count` images (limited to 0 to 24) in `month`.
QString quotaLine(int count, const QString& month);
// The config file's lines with the quota line in place, padded with "_p:" lines up to it.
QStringList withQuotaLine(QStringList lines, const QString& line);

// An API key or an images endpoint of the user's own lifts the allowance: nothing is counted or spent.
bool allowanceLifted();

} // namespace imagegen
