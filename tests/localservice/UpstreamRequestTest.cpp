// The upstream answer's reader on its own: every reply that arrives, in one piece or a few bytes at a time,
// is read whole or refused at its bound.
#include "OrvaneTest.h"

#include "localservice/UpstreamRequest.h"

using localservice::UpstreamReplyReader;
using State = UpstreamReplyReader::State;

namespace {

// A status line and one header with no blank line after them, so each case adds its own length or
// chunking headers and the blank line that ends the block.
const QByteArray OK_HEAD = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";

// Each interim block is 25 bytes: the 23-byte status line plus the bare line end that closes it.
// The bound cases below use this size.
QByteArray interim(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "HTTP/1.1 100 Continue\r\n\r\n";
    return out;
}

// A header block of exactly `bytes`, its blank line included.
QByteArray headerBlockOf(qsizetype bytes)
{
    // The prefix is 17 + 19 + 10 = 46 bytes, and the filler makes up the rest after the 4 closing
    // bytes. For 1024 the filler is 974 bytes. `bytes` must be at least 50, or the filler length
    // goes negative.
    const QByteArray start = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Filler: ";
    return start + QByteArray(bytes - start.size() - 4, 'h') + "\r\n\r\n";
}

struct Outcome {
    State state;
    int failure{0};
    int status{0};
    QByteArray body{};
};

// Feeds the reply in slices of `piece` bytes, with the last slice cut to what remains: a 10-byte
// reply in pieces of 7 goes in as 7, then 3. Feeding stops once the reader has failed. `close`
// then calls closed(), which a body that runs to the end of the connection needs in order to
// finish, and which turns a half-read reply into BrokeOff.
Outcome read(const QByteArray& reply, qsizetype piece, bool close, UpstreamReplyReader::Limits limits)
{
    UpstreamReplyReader reader(limits);
    for (qsizetype at = 0; at < reply.size() && reader.state() != State::Failed; at += piece)
        reader.feed(QByteArrayView(reply).sliced(at, std::min(piece, reply.size() - at)));
    if (close)
        reader.closed();
    // Status and body are gathered even on failure. The test compares them only for replies
    // expected to finish.
    return {reader.state(), reader.failure(), reader.status(), reader.body()};
}

} // namespace

TEST(UpstreamReplyReaderTest, RepliesAreReadWholeOrRefusedAtTheirBound)
{
    // bodyBytes of 100 makes a Content-Length of 101, or 101 bytes to the end, one over. The
    // chunked case's hex 64 is exactly 100, so its extra 1-byte chunk crosses the bound. In the
    // interim case, two 25-byte blocks plus a 975-byte header block total 1025.
    const UpstreamReplyReader::Limits limits{.headerBytes = 1024, .interimReplies = 8, .bodyBytes = 100};
    struct Case {
        const char* name;
        QByteArray reply;
        bool close; // the peer closes after the reply
        Outcome expected;
    };
    const Case cases[] = {
        {"length", OK_HEAD + "Content-Length: 5\r\n\r\nhello", false, {State::Done, 0, 200, "hello"}},
        {"bare line ends", "HTTP/1.1 201 Created\nContent-Length: 2\n\nok", false, {State::Done, 0, 201, "ok"}},
        {"chunked, with an extension and a trailer",
         OK_HEAD + "Transfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n6\r\n world\r\n0\r\nX-T: 1\r\n\r\n",
         false,
         {State::Done, 0, 200, "hello world"}},
        {"until the connection ends", OK_HEAD + "\r\nto the end", true, {State::Done, 0, 200, "to the end"}},
        {"no body after 204", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", false, {State::Done, 0, 204}},
        {"equal lengths",
         OK_HEAD + "Content-Length: 2\r\nContent-Length: 2, 2\r\n\r\nok",
         false,
         {State::Done, 0, 200, "ok"}},
        {"different lengths",
         OK_HEAD + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nok!",
         false,
         {State::Failed, UpstreamReplyReader::Malformed}},
        {"interim replies at the bound",
         interim(8) + OK_HEAD + "Content-Length: 2\r\n\r\nok",
         false,
         {State::Done, 0, 200, "ok"}},
        {"one interim reply too many",
         interim(9) + OK_HEAD + "Content-Length: 2\r\n\r\nok",
         false,
         {State::Failed, UpstreamReplyReader::HeadersTooLarge}},
        {"header block at the bound", headerBlockOf(1024) + "ok", false, {State::Done, 0, 200, "ok"}},
        {"header block one byte over",
         headerBlockOf(1025) + "ok",
         false,
         {State::Failed, UpstreamReplyReader::HeadersTooLarge}},
        {"interim blocks count towards the bound",
         interim(2) + headerBlockOf(1024 - 2 * 25 + 1) + "ok",
         false,
         {State::Failed, UpstreamReplyReader::HeadersTooLarge}},
        {"one endless header line",
         OK_HEAD + "X-Long: " + QByteArray(100000, 'h'),
         false,
         {State::Failed, UpstreamReplyReader::HeadersTooLarge}},
        {"body announced over the bound",
         OK_HEAD + "Content-Length: 101\r\n\r\n",
         false,
         {State::Failed, UpstreamReplyReader::BodyTooLarge}},
        {"chunks over the bound",
         OK_HEAD + "Transfer-Encoding: chunked\r\n\r\n64\r\n" + QByteArray(100, 'x') + "\r\n1\r\nx\r\n0\r\n\r\n",
         false,
         {State::Failed, UpstreamReplyReader::BodyTooLarge}},
        {"body until the end over the bound",
         OK_HEAD + "\r\n" + QByteArray(101, 'x'),
         true,
         {State::Failed, UpstreamReplyReader::BodyTooLarge}},
        {"cut short",
         OK_HEAD + "Content-Length: 10\r\n\r\nhello",
         true,
         {State::Failed, UpstreamReplyReader::BrokeOff}},
        {"closed inside the header", OK_HEAD, true, {State::Failed, UpstreamReplyReader::BrokeOff}},
        {"not a status line", "SSH-2.0-server\r\n\r\n", false, {State::Failed, UpstreamReplyReader::Malformed}},
        {"bad chunk size",
         OK_HEAD + "Transfer-Encoding: chunked\r\n\r\nzz\r\n",
         false,
         {State::Failed, UpstreamReplyReader::Malformed}},
    };
    for (const Case& c : cases) {
        // 1 << 20 is larger than every reply, so it arrives in one feed. 7 splits line ends, chunk
        // sizes and bodies at odd places, and 1 feeds a byte at a time. Each case must end the
        // same way for all three.
        for (const qsizetype piece : {qsizetype(1 << 20), qsizetype(7), qsizetype(1)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Outcome got = read(c.reply, piece, c.close, limits);
            EXPECT_EQ(got.state, c.expected.state);
            EXPECT_EQ(got.failure, c.expected.failure);
            // Failure cases leave status and body at their zero defaults in the expectation, so
            // only state and failure code are checked for them.
            if (c.expected.state == State::Done) {
                EXPECT_EQ(got.status, c.expected.status);
                EXPECT_EQ(got.body, c.expected.body);
            }
        }
    }
}
