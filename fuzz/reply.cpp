// Random reply bodies and headers through the answer decoding and the usage headers: whatever a server
// (or anyone in between) sends must decode without a fault, to text with the program's line ends.
#include "state/Globals.h"
#include "chat/core/AnswerDecoding.h"
#include "usage/core/UsageFigures.h"
#include "platform/Http.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace Qt::Literals::StringLiterals;

namespace {

const char* const CHARSETS[] = {"Western", "Japanese", "Cyrillic", "Central European"};

// "Name: value" lines, as a reply's headers.
HttpHeaderList headersOf(const QByteArray& text)
{
    QList<HttpHeaderList::Pair> pairs;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            pairs.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    return HttpHeaderList(pairs);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks Force standard POST and the charset; the rest is the body and the headers.
    const uint8_t mode = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    Globals::OverridePOST = (mode & 1) ? u"True"_s : u"False"_s;
    const QString charset = QString::fromLatin1(CHARSETS[(mode >> 1) & 3]);

    const QString answer = Globals::PrepareResponseText(rest, charset);
    if (Globals::CheckChatCompletion(rest) && answer.isNull() && !rest.isEmpty())
        __builtin_trap();

    const QString json = QString::fromUtf8(rest);
    const QString content = Globals::ParseNonProxiedResponse(json);
    // Decoding only ever shortens the string, and every line end is a CR.
    if (content.size() > json.size() || content.contains(QChar(u'\n')))
        __builtin_trap();
    for (qsizetype start = 1; start <= std::min<qsizetype>(json.size(), 8); ++start) {
        const qsizetype end = Globals::FindJSONStringEnd(json, start);
        if (end != 0 && (end < start || end > json.size() || json[end - 1] != u'"'))
            __builtin_trap();
    }

    // The usage headers, as the request classes and the plain-HTTP client read them, into a month's file:
    // whatever they hold, the file keeps its shape.
    const HttpHeaderList headers = headersOf(rest);
    const QString raw = headers.text();
    const usage::ReportedUsage usage =
        usage::readUsageHeaders([&raw](const QString& name) { return usage::headerValue(raw, name); });
    if (usage.images > 1 || (usage.isRecordable() && usage.model.isEmpty()))
        __builtin_trap();
    usage::MonthUsage month = usage::readMonth(u"2026-07\n0\n"_s, u"2026-07"_s);
    usage::addRecord(month, usage.model, usage.inputTokens, usage.outputTokens, usage.images, usage.costMicroUSD,
                     usage.sharedFlag);
    const usage::MonthUsage reread =
        usage::readMonth(QString::fromUtf8(usage::fileText(u"2026-07"_s, month)), u"2026-07"_s);
    if (reread.rows.size() != (usage.model.isEmpty() ? 0 : 1) ||
        (!reread.rows.isEmpty() && reread.rows[0].model != usage::storableModelId(usage.model)))
        __builtin_trap();
    return 0;
}
