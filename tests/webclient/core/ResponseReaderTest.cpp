// Reading replies: header blocks, body length, chunked bodies, limits.
#include "webclient/core/ResponseReader.h"

#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Everything a reader reports for one reply, as text, so two runs can be compared whole.
struct Trace {
    // Each callback appends one tag ended by a semicolon, so the order and number of events can be
    // compared as a single string.
    QByteArray events;
    // Body pieces are concatenated, so how the reader slices its body callbacks does not change
    // the trace.
    QByteArray body;
};

// Feeds the pieces in order to a fresh reader and then optionally reports the close; the default
// limit 1 << 20 is 1048576 bytes.
Trace run(const QList<QByteArray>& pieces, bool close, bool head = false, qint64 maxBody = 1 << 20)
{
    Trace trace;
    ResponseReader reader;
    reader.maxBodyBytes = maxBody;
    reader.events.interim = [&](int status, const HTTPHeaders&) {
        trace.events += "interim " + QByteArray::number(status) + ";";
    };
    reader.events.header = [&](int status, const HTTPHeaders& headers) {
        // Headers are recorded through Data(), which writes every header followed by CR LF, so a
        // reply with bare LF or CR line ends still records "Content-Length: 316\r\n". Returning
        // true lets reading go on; the last test covers false.
        trace.events += "header " + QByteArray::number(status) + " " + headers.Data() + ";";
        return true;
    };
    reader.events.body = [&](QByteArrayView data) { trace.body += data; };
    reader.events.complete = [&] { trace.events += "complete;"; };
    // The failure is recorded as its integer, and the rows expect 0 for malformed input, 1 for the
    // body limit, 2 for a body cut short and 3 for a close before the header ends.
    reader.events.failed = [&](ResponseReader::Failure f) {
        trace.events += "failed " + QByteArray::number(int(f)) + ";";
    };
    reader.start(head);
    for (const QByteArray& piece : pieces)
        reader.feed(piece);
    // A reply without a length or chunking ends only here, so rows with close set depend on this
    // call.
    if (close)
        reader.peerClosed();
    return trace;
}

// 8 + 8 + 300 = 316 bytes, matching the Content-Length 316 in the rows; the middle eight bytes
// place blank-line sequences inside the body.
const QByteArray Png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("\r\n\r\n\r\r\n\n", 8) + QByteArray(300, 'x');

} // namespace

TEST(ResponseReader, SameEventsHoweverTheBytesAreSplit)
{
    struct Row {
        const char* name;
        QByteArray reply;
        bool close;
        const char* events;
        QByteArray body;
    };
    // In the chunked row, the extension after 4 and the space after 5 are skipped, E is 14 bytes
    // (" in", CR LF CR LF and "chunks."), and neither the trailer nor the bytes after the final
    // blank line reach the body or the header event.
    const Row rows[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 316\r\n\r\n" + Png, false,
         "header 200 Content-Length: 316\r\n;complete;", Png},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;ext=\"x\"\r\nWiki\r\n5 \r\npedia\r\n"
         "E\r\n in\r\n\r\nchunks.\r\n0\r\nTrailer: t\r\n\r\nIGNORED",
         false, "header 200 Transfer-Encoding: chunked\r\n;complete;", "Wikipedia in\r\n\r\nchunks."},
        {"close-delimited", "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\n" + Png, true,
         "header 200 Content-Type: image/png\r\n;complete;", Png},
        // A bare-LF header whose body holds CR LF CR LF: the earliest blank line ends the header.
        {"lf header", "HTTP/1.1 200 OK\nContent-Length: 316\n\n" + Png, false,
         "header 200 Content-Length: 316\r\n;complete;", Png},
        {"cr header", "HTTP/1.1 200 OK\rX: 1\r\rbody", true, "header 200 X: 1\r\n;complete;", "body"},
        {"interim",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: x\r\n\r\n"
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
         false, "interim 100;interim 103;header 200 Content-Length: 2\r\n;complete;", "ok"},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 3\r\n\r\nabc", false,
         "header 302 Location: /x\r\nContent-Length: 3\r\n;complete;", "abc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Trace whole = run({row.reply}, row.close);
        EXPECT_EQ(whole.events, QByteArray(row.events));
        EXPECT_EQ(whole.body, row.body);
        // Tries every two-piece split; ASSERT stops at the first split that differs instead of
        // reporting hundreds.
        for (qsizetype at = 1; at < row.reply.size(); ++at) {
            const Trace split = run({row.reply.first(at), row.reply.sliced(at)}, row.close);
            ASSERT_EQ(split.events, whole.events) << "split at " << at;
            ASSERT_EQ(split.body, whole.body) << "split at " << at;
        }
        // One byte per feed makes the reader resume in the middle of every line, size and CR LF
        // pair.
        QList<QByteArray> drip;
        for (const char c : row.reply)
            drip.append(QByteArray(1, c));
        const Trace dripped = run(drip, row.close);
        EXPECT_EQ(dripped.events, whole.events);
        EXPECT_EQ(dripped.body, whole.body);
    }
}

TEST(ResponseReader, BodyLengthFollowsTheHeader)
{
    struct Row {
        const char* name;
        QByteArray reply;
        bool close;
        bool head;
        const char* lastEvent;
        const char* body;
    };
    // The body limit here is 1000. Per the rows: 204, 304 and HEAD carry no body whatever the
    // length says; chunked anywhere in Transfer-Encoding, in any case, overrides a length; another
    // coding ignores the length and reads to the close; a length list of equal values is accepted
    // but differing ones fail. A cut inside the trailers still completes because all data had
    // arrived. Without a close, a 70000-byte header block fails as malformed.
    const Row rows[] = {
        {"empty length ends at once", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, false, "complete;", ""},
        {"204 ends at once", "HTTP/1.1 204 No Content\r\n\r\n", false, false, "complete;", ""},
        {"304 ends at once", "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", false, false, "complete;", ""},
        {"HEAD ends at once", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n", false, true, "complete;", ""},
        {"chunked wins over a length",
         "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n"
         "5\r\nhello\r\n0\r\n\r\n",
         false, false, "complete;", "hello"},
        {"other coding reads to the close",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 1\r\n\r\nxyz", true, false, "complete;", "xyz"},
        {"bytes past the length are dropped", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789ABCDE", false,
         false, "complete;", "0123456789"},
        {"repeated equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\nContent-Length: 2\r\n\r\nok", false,
         false, "complete;", "ok"},
        {"differing lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok", false, false,
         "failed 0;", ""},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nok", false, false, "failed 0;",
         ""},
        {"short length body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01234", true, false, "failed 2;", "01234"},
        {"chunked cut in a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", true, false,
         "failed 2;", "hel"},
        {"chunked cut before the last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
         true, false, "failed 2;", "hello"},
        {"chunked cut in the trailers", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\nT: 1\r\n",
         true, false, "complete;", "hi"},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n", false, false,
         "failed 0;", ""},
        {"no line end after a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhiX\r\n", false, false,
         "failed 0;", "hi"},
        {"chunk size too large", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000000000000\r\n", false,
         false, "failed 0;", ""},
        {"body over the limit", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(2000, 'z'), true, false, "failed 1;", ""},
        {"closed before the header", "HTTP/1.1 200 OK\r\nContent-", true, false, "failed 3;", ""},
        {"header block over the limit", "HTTP/1.1 200 OK\r\nX: " + QByteArray(70000, 'h'), false, false, "failed 0;",
         ""},
        {"blank first line", "\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", true, false, "complete;", "HTTP/1.1 200 OK\r\n\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Trace trace = run({row.reply}, row.close, row.head, 1000);
        EXPECT_TRUE(trace.events.endsWith(row.lastEvent)) << trace.events.constData();
        EXPECT_EQ(trace.body, QByteArray(row.body));
        // Each reply gets exactly one terminal event, either complete or failed.
        EXPECT_EQ(trace.events.count("complete;") + trace.events.count("failed"), 1);
    }
    // A block that starts with a blank line is an empty header with status 0; the body is then
    // read to a close, so without one nothing follows.
    EXPECT_EQ(run({"\r\n\r\n"}, false).events, "header 0 ;");
}

// The code must be three digits followed by a space or the line's end; anything else gives 0.
TEST(ResponseReader, StatusLines)
{
    EXPECT_EQ(ResponseReader::StatusOf("HTTP/1.1 200 OK"), 200);
    EXPECT_EQ(ResponseReader::StatusOf("HTTP/1.0 404"), 404);
    EXPECT_EQ(ResponseReader::StatusOf("HTTP/1.1 200abc OK"), 0);
    EXPECT_EQ(ResponseReader::StatusOf("HTTP/1.1 20 OK"), 0);
    EXPECT_EQ(ResponseReader::StatusOf(""), 0);
}

// The fixed seed makes every round reproducible; a round may draw zero data bytes and then encode
// only the last chunk.
TEST(ChunkedDecoder, DecodesWhatAnEncoderWroteInAnyPieces)
{
    QRandomGenerator random(17);
    for (int round = 0; round < 200; ++round) {
        QByteArray data(random.bounded(0, 3000), Qt::Uninitialized);
        for (char& c : data)
            c = char(random.bounded(256));
        QByteArray encoded;
        for (qsizetype at = 0; at < data.size();) {
            const qsizetype n = std::min<qsizetype>(data.size() - at, random.bounded(1, 700));
            // rightJustified only pads and never truncates, so the width 1 to 4 adds leading zeros
            // without cutting a hex size.
            encoded += QByteArray::number(n, 16).toUpper().rightJustified(random.bounded(1, 5), '0');
            if (random.bounded(3) == 0)
                encoded += " ;name=\"v;x\"";
            encoded += random.bounded(4) == 0 ? "\n" : "\r\n";
            encoded += data.sliced(at, n) + "\r\n";
            at += n;
        }
        // The trailer and "after" check that the decoder stops exactly at the blank line that ends
        // the chunked body.
        encoded += "0\r\nX-Trailer: 1\r\n\r\nafter";
        ChunkedDecoder decoder;
        QByteArray out;
        qsizetype used = 0;
        while (used < encoded.size() && decoder.state() != ChunkedDecoder::State::Done) {
            const qsizetype piece = std::min<qsizetype>(encoded.size() - used, random.bounded(1, 50));
            // feed returns how many bytes it used, so any unused bytes of a piece are offered
            // again at the start of the next piece.
            used += decoder.feed(QByteArrayView(encoded).sliced(used, piece), out);
        }
        ASSERT_EQ(decoder.state(), ChunkedDecoder::State::Done);
        ASSERT_EQ(out, data);
        // The decoder must consume nothing past the final blank line, leaving only "after".
        ASSERT_EQ(encoded.sliced(used), "after");
    }
}

// After the header handler refuses, neither completion, failure nor body events may follow.
TEST(ResponseReader, StopsWhenTheHeaderHandlerSaysSo)
{
    ResponseReader reader;
    int bodies = 0;
    reader.events.header = [&](int, const HTTPHeaders&) { return false; };
    reader.events.body = [&](QByteArrayView) { ++bodies; };
    reader.events.complete = [&] { ADD_FAILURE() << "no completion after a refusal"; };
    reader.events.failed = [&](ResponseReader::Failure) { ADD_FAILURE() << "no failure after a refusal"; };
    // Nothing is read after the refusal: not the rest of the piece, not a later piece, not the close.
    for (const QByteArray& reply : {QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc"),
                                    QByteArray("HTTP/1.1 404 Not Found\r\n\r\nab")}) {
        // The same reader is restarted for the second reply, which has no length and would
        // otherwise read "ab" and "cd" up to the close.
        reader.start(false);
        reader.feed(reply);
        reader.feed("cd");
        reader.peerClosed();
    }
    // Zero body calls over both replies shows that even the body bytes arriving in the same piece
    // as the header are dropped.
    EXPECT_EQ(bodies, 0);
}
