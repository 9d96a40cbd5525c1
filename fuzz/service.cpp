// Random bytes as a client's request to the local service, as an upstream service's answer, and as the JSON
// its reader takes from the program and from the chat service: nothing may crash, hang or convert out of
// range, every refusal must say why, and no bound may be passed.
#include "localservice/ChatProxy.h"
#include "localservice/HttpServer.h"
#include "localservice/Json.h"
#include "localservice/RequestPolicy.h"
#include "localservice/UpstreamRequest.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using namespace localservice;

void walk(const json::Value& value)
{
    (void)value.toInteger();
    for (const json::Value& item : value.array)
        walk(item);
    for (const auto& [name, member] : value.object) {
        (void)json::quote(name);
        walk(member);
    }
}

void read(const QByteArray& text, TextEncoding::Encoding encoding)
{
    QString error;
    const std::optional<json::Value> value = json::parse(text, &error, encoding);
    if (!value && error.isEmpty())
        __builtin_trap();
    if (value)
        walk(*value);
}

// The bytes as an answer in two pieces, split where the first byte says, read to the connection's end.
void readAnswer(const QByteArray& bytes)
{
    const UpstreamReplyReader::Limits limits{.headerBytes = 512, .interimReplies = 3, .bodyBytes = 1024};
    UpstreamReplyReader reader(limits);
    const qsizetype split = bytes.isEmpty() ? 0 : std::min<qsizetype>(bytes.size(), uint8_t(bytes[0]));
    reader.feed(QByteArrayView(bytes).first(split));
    reader.feed(QByteArrayView(bytes).sliced(split));
    reader.closed();
    const bool done = reader.state() == UpstreamReplyReader::State::Done;
    const bool failed = reader.state() == UpstreamReplyReader::State::Failed;
    if (!done && !failed)
        __builtin_trap();
    if (failed != (reader.failure() != 0) || reader.body().size() > limits.bodyBytes)
        __builtin_trap();
    if (done && (reader.status() < 200 || reader.status() > 999))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const RequestParse parsed = parseRequest(bytes, 16 * 1024, 4 * 1024 * 1024);
    switch (parsed.state) {
    case RequestParse::State::Complete: {
        if (parsed.consumed > bytes.size() || parsed.request.body.size() > parsed.consumed)
            __builtin_trap();
        HttpRequest request = parsed.request;
        request.localPort = 47880;
        if (const auto refused = refusal(request, Access::OwnClient); refused && refused->text.isEmpty())
            __builtin_trap();
        QString error;
        (void)chatproxy::readRequest(request, &error);
        (void)escapedForLog(request.method + ' ' + request.path);
        break;
    }
    case RequestParse::State::Failed:
        if (parsed.status < 400 || parsed.text.isEmpty())
            __builtin_trap();
        break;
    case RequestParse::State::Incomplete:
        break;
    }

    readAnswer(bytes);
    read(bytes, TextEncoding::Encoding::Utf8);
    read(bytes, TextEncoding::Encoding::ShiftJis);
    QString error;
    (void)chatproxy::readAnswer(bytes, &error);
    return 0;
}
