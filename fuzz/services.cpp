// Random text as the services file beside the preferences (any program of the user can write it): reading
// never faults, every line it can't use is named once, and every address it gives is an http or https one,
// whatever the file holds.
#include "platform/ConfigLines.h"
#include "platform/ServiceEndpoints.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

using namespace Qt::Literals::StringLiterals;

namespace {

bool webAddress(const QString& address)
{
    return address.startsWith(u"http://"_s, Qt::CaseInsensitive) ||
           address.startsWith(u"https://"_s, Qt::CaseInsensitive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<ConfigLines::Line> lines = ConfigLines::parse(text);
    for (const ConfigLines::Line& line : lines) {
        if (line.key.contains(u'\n') || line.value.contains(u'\n') || line.key != line.key.trimmed() ||
            line.value != line.value.trimmed())
            __builtin_trap();
    }

    QStringList problems;
    const ServiceEndpoints::Addresses a =
        ServiceEndpoints::detail::parseSettings(text, ServiceEndpoints::defaults(), &problems);
    if (problems.size() > lines.size())
        __builtin_trap();
    for (const QString* address : {&a.chatProxy, &a.imageProxy, &a.imageTest, &a.usageAlert, &a.serverDate,
                                   &a.httpsProbe, &a.noticeFile, &a.remoteTokenFile, &a.fundingPage}) {
        if (!webAddress(*address))
            __builtin_trap();
    }
    return 0;
}
