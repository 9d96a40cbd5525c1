// Random bytes as the preferences file and as the config file's lines (both plain files any program of the
// user can change): reading never faults, what is read writes back to a file that reads the same, and the
// values the program takes from them stay in range.
#include "imagegen/core/Allowance.h"
#include "settings/core/LineFile.h"
#include "settings/core/PreferencesFile.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const settings::PrefPairs pairs = settings::parsePreferences(bytes);
    if (settings::parsePreferences(settings::formatPreferences(pairs)) != pairs)
        __builtin_trap();
    for (const settings::PrefPair& pair : pairs) {
        (void)settings::integerValue(pair.value);
        const QString temperature = settings::clampTemperature(pair.value);
        const double value = temperature.toDouble();
        if (value < 0.1 || value > 1.0)
            __builtin_trap();
        (void)settings::normaliseTemperature(pair.value);
    }

    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    LineReader reader(device);
    QStringList lines;
    while (!reader.atEnd() && lines.size() < 100)
        lines.append(reader.readLine());
    const QString quota = lines.value(imagegen::QUOTA_LINE - 1).trimmed();
    const int left = imagegen::imagesLeft(quota);
    const imagegen::QuotaLine read = imagegen::readQuotaLine(quota);
    if (left < 0 || left > imagegen::MONTHLY_IMAGES || (read.hasMonth && read.month.size() != 2))
        __builtin_trap();
    const QStringList rewritten = imagegen::withQuotaLine(lines, imagegen::quotaLine(left, read.month));
    if (rewritten.size() < imagegen::QUOTA_LINE || imagegen::imagesLeft(rewritten[imagegen::QUOTA_LINE - 1]) != left)
        __builtin_trap();
    return 0;
}
