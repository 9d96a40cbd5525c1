// Random bytes as a client's request to the local service and as the JSON its reader takes from the
// program and from the chat service: nothing may crash, hang or convert out of range, and every
// refusal must say why.
#include "localservice/ChatProxy.h"
#include "localservice/HttpServer.h"
#include "localservice/Json.h"
#include "localservice/RequestPolicy.h"

#include <QByteArray>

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

    read(bytes, TextEncoding::Encoding::Utf8);
    read(bytes, TextEncoding::Encoding::ShiftJis);
    QString error;
    (void)chatproxy::readAnswer(bytes, &error);
    return 0;
}
