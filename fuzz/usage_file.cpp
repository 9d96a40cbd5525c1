// Random text as the month's usage file and alerts file (plain files any program of the user can change):
// reading never faults, the figures stay finite, and a record added to what was read rewrites a file that
// reads back with the same rows.
#include "usage/core/UsageFigures.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace Qt::Literals::StringLiterals;

namespace {

bool finite(const usage::Totals& t)
{
    return std::isfinite(t.costMicroUSD) && std::isfinite(t.inputTokens) && std::isfinite(t.outputTokens) &&
           std::isfinite(t.images);
}

QStringList models(const usage::MonthUsage& usage)
{
    QStringList out;
    for (const usage::ModelRow& row : usage.rows) {
        if (!row.model.isEmpty())
            out.append(row.model);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString month = u"2026-07"_s;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    usage::MonthUsage read = usage::readMonth(text, month);
    const usage::Totals totals = usage::totalsOf(read);
    const QString level = usage::levelFromTotals(totals.costMicroUSD, totals.tokens());
    if (!finite(totals) || (level != usage::LevelLow && level != usage::LevelModerate && level != usage::LevelHigh))
        __builtin_trap();
    const usage::Details details = usage::usageDetails(read);
    if (details.level != level || details.text.isEmpty())
        __builtin_trap();
    (void)usage::alertRecorded(text, month, usage::LevelModerate);

    usage::addRecord(read, u"gpt-5.4-mini"_s, 10, 20, 0, 30, u"1"_s);
    if (read.rows.size() > usage::MaxModelRows)
        __builtin_trap();
    const usage::MonthUsage reread = usage::readMonth(QString::fromUtf8(usage::fileText(month, read)), month);
    if (!reread.thisMonth || models(reread) != models(read) || !std::isfinite(reread.costMicroUSD))
        __builtin_trap();
    return 0;
}
