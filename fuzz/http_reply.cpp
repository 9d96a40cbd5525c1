// Random bytes as an HTTP reply, fed whole and in two pieces split where the first byte says: the reader
// must report the same events and body either way, never more body than its limit, and end at most once.
#include "webclient/core/HTTPHeaders.h"
#include "webclient/core/ResponseReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

struct Trace {
    QByteArray events;
    QByteArray body;
    int endings = 0;
};

Trace read(QByteArrayView reply, qsizetype split, bool head)
{
    Trace trace;
    ResponseReader reader;
    reader.maxBodyBytes = 4096;
    reader.maxHeaderBytes = 2048;
    reader.events.interim = [&](int status, const HTTPHeaders& headers) {
        trace.events += "i" + QByteArray::number(status) + headers.Data();
    };
    reader.events.header = [&](int status, const HTTPHeaders& headers) {
        trace.events += "h" + QByteArray::number(status) + headers.Data();
        return status != 404;
    };
    reader.events.body = [&](QByteArrayView data) { trace.body += data; };
    reader.events.complete = [&] { trace.events += "c", ++trace.endings; };
    reader.events.failed = [&](ResponseReader::Failure failure) {
        trace.events += "f" + QByteArray::number(int(failure)), ++trace.endings;
    };
    reader.start(head);
    reader.feed(reply.first(split));
    reader.feed(reply.sliced(split));
    reader.peerClosed();
    return trace;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArrayView reply(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const bool head = data[0] & 0x80;
    const qsizetype split = (data[0] & 0x7f) % (reply.size() + 1);
    const Trace whole = read(reply, 0, head);
    const Trace pieces = read(reply, split, head);
    if (whole.events != pieces.events || whole.body != pieces.body || whole.endings > 1 || whole.body.size() > 4096)
        __builtin_trap();

    HTTPHeaders headers;
    headers.Parse(reply, "\r\n");
    // Written headers never hold a line break of their own.
    if (headers.Data().count('\n') != headers.Count())
        __builtin_trap();
    return 0;
}
