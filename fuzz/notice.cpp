// Random notice files through the parser: splitting, lookups, version reading and the cleaning of every
// value must hold for any text the maker's web host (or anyone in between) might send.
#include "service/core/NoticeFile.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reply handling turns LF into CR before the parse; feed both forms.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString crText = text;
    crText.replace(QChar(u'\n'), QChar(u'\r'));
    for (const QString& t : {text, crText}) {
        const service::NoticeRecords records = service::parseNoticeRecords(t);
        if (records.keys.size() != records.values.size())
            __builtin_trap();
        const service::NoticeOutcome outcome = service::decideNotice(records, service::LOCAL_VERSION);
        if (!outcome.valid && (outcome.offerUpdate || outcome.lock))
            __builtin_trap();
        if (outcome.changeLog.contains(u'"') || outcome.serverMessage.contains(u'"'))
            __builtin_trap();
    }
    return 0;
}
