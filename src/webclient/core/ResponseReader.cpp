/*
 * Turns the bytes of one HTTP reply into events, with no socket of its own: `feed` buffers header
 * bytes until a blank line closes a block, skips 1xx blocks, then uses `FramingOf` to pick how the
 * body ends and streams it through `readBody` and `deliver`, with `ChunkedDecoder` used for
 * chunked bodies. `start` must come before any `feed`. `finish`, `fail`, `stop` and `start` each
 * bump `m_generation` before or instead of calling a handler. Every place that calls a handler
 * compares a generation it captured earlier, so a handler that stops or restarts the reader ends
 * the work in progress.
 */
#include "webclient/core/ResponseReader.h"

#include "platform/Text.h"
#include "webclient/core/HTTPModule.h"

#include <QList>

namespace {

// Counted per `start`, across every 1xx block of one reply; the 33rd fails the reply with
// BadResponse.
constexpr int MaxInterimReplies = 32;

} // namespace

// --- ChunkedDecoder

bool ChunkedDecoder::takeLine(QByteArrayView input, qsizetype& used, QByteArray& line)
{
    // `lf` is an offset from `used`, not from the start of the input. For "1a\r\nxyz" with `used`
    // 0, `lf` is 3, so `take` is 3 and `used` ends at 4, giving the line "1a".
    const qsizetype lf = input.sliced(used).indexOf('\n');
    const qsizetype take = lf < 0 ? input.size() - used : lf;
    // The limit is checked before appending, so a line split across several feeds stays bounded by
    // its total length in `m_line`.
    if (m_line.size() + take > MaxLineBytes) {
        m_state = State::Error;
        return false;
    }
    m_line += input.sliced(used, take);
    used += take;
    // With no LF yet, the partial line waits in `m_line` and the whole input counts as consumed.
    if (lf < 0)
        return false;
    ++used; // the LF
    line = std::exchange(m_line, QByteArray());
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

// Each pass of the loop handles one state. The return value is less than the input size only when
// Done or Error stops the decoding, or when a size line is rejected.
qsizetype ChunkedDecoder::feed(QByteArrayView input, QByteArray& out)
{
    qsizetype used = 0;
    while (used < input.size()) {
        switch (m_state) {
        case State::Size: {
            QByteArray line;
            if (!takeLine(input, used, line))
                return used;
            // chunk-size [ BWS ";" chunk-ext ] : hex digits, then only blanks before any extension.
            qsizetype i = 0;
            qint64 size = 0;
            int digits = 0;
            for (; i < line.size() && Text::hexDigit(line[i]) >= 0; ++i) {
                // Leading zeros are not counted as digits, so "00001a" counts 2 digits. The cap of
                // 15 digits keeps `size` under 2^60, well inside qint64.
                if (size == 0 && line[i] == '0' && digits == 0)
                    continue;
                if (++digits > 15) {
                    m_state = State::Error;
                    return used;
                }
                size = size * 16 + Text::hexDigit(line[i]);
            }
            // `i > 0` also counts skipped zeros, so "0" gives size 0, which is the last chunk, and
            // leads to Trailers.
            const bool anyDigit = i > 0;
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            // After the digits and blanks the line must end or reach ';'. "1a;x=y" passes, while
            // "1g" and an empty line fail.
            if (!anyDigit || (i < line.size() && line[i] != ';')) {
                m_state = State::Error;
                return used;
            }
            m_remaining = size;
            m_state = size == 0 ? State::Trailers : State::Data;
            break;
        }
        case State::Data: {
            // `m_remaining` can be larger than what has come, so a chunk may span many feeds.
            const qsizetype take = static_cast<qsizetype>(std::min<qint64>(m_remaining, input.size() - used));
            out += input.sliced(used, take);
            used += take;
            m_remaining -= take;
            if (m_remaining == 0)
                m_state = State::DataEnd;
            break;
        }
        case State::DataEnd: {
            // CR LF after the data; a bare LF is tolerated.
            const char c = input[used];
            if (c == '\r' && m_line.isEmpty()) {
                m_line = "\r";
                ++used;
            } else if (c == '\n') {
                m_line.clear();
                ++used;
                m_state = State::Size;
            } else {
                m_state = State::Error;
                return used;
            }
            break;
        }
        case State::Trailers: {
            const qsizetype before = used;
            QByteArray line;
            const bool whole = takeLine(input, used, line);
            // All trailer bytes are counted, including partial lines and LFs, and the count
            // carries over from one feed to the next. The trailer text itself is discarded.
            m_trailerBytes += used - before;
            if (m_trailerBytes > MaxTrailerBytes) {
                m_state = State::Error;
                return used;
            }
            if (!whole)
                return used;
            // For "0\r\n\r\n", the empty line after the size line ends the body.
            if (line.isEmpty()) {
                m_state = State::Done;
                return used;
            }
            break;
        }
        case State::Done:
        case State::Error:
            return used;
        }
    }
    return used;
}

// --- ResponseReader

int ResponseReader::StatusOf(QByteArrayView statusLine)
{
    // For "HTTP/1.1 200 OK", `first` is 8, so `code` is "200" and the result is 200. "HTTP/1.1 20"
    // returns 0.
    const qsizetype first = statusLine.indexOf(' ');
    if (first < 0)
        return 0;
    QByteArrayView rest = statusLine.sliced(first + 1);
    while (rest.startsWith(' '))
        rest = rest.sliced(1);
    const qsizetype end = rest.indexOf(' ');
    const QByteArrayView code = end < 0 ? rest : rest.first(end);
    if (code.size() != 3)
        return 0;
    int status = 0;
    for (const char c : code) {
        if (c < '0' || c > '9')
            return 0;
        status = status * 10 + (c - '0');
    }
    return status;
}

ResponseReader::Framing ResponseReader::FramingOf(int status, const HTTPHeaders& headers, bool headRequest,
                                                  qint64& length)
{
    length = 0;
    // This returns before the headers are read, so even a malformed Content-Length on a 204 does
    // not make the reply Invalid.
    if (headRequest || (status >= 100 && status < 200) || status == 204 || status == 304)
        return Framing::None;
    bool hasEncoding = false;
    QByteArray lastCoding;
    bool hasLength = false;
    qint64 announced = -1;
    for (qsizetype i = 0; i < headers.Count(); ++i) {
        const QByteArray& name = headers.Field(i);
        if (HTTPModule::EqualsIgnoringCase(name, "Transfer-Encoding")) {
            hasEncoding = true;
            const QList<QByteArray> codings = headers.Value(i).split(',');
            // Only the last coding of the last Transfer-Encoding field decides between Chunked and
            // UntilClose.
            lastCoding = codings.back().trimmed();
        } else if (HTTPModule::EqualsIgnoringCase(name, "Content-Length")) {
            // One or more lengths, all the same decimal number; anything else can't frame a body.
            for (const QByteArray& item : headers.Value(i).split(',')) {
                const QByteArray digits = item.trimmed();
                // At most 18 digits keeps `value` below 10^18, so it cannot overflow. "5, 5" is
                // accepted, while "5, 6" or two fields that differ return Invalid, even when
                // Transfer-Encoding is also present.
                if (digits.isEmpty() || digits.size() > 18)
                    return Framing::Invalid;
                qint64 value = 0;
                for (const char c : digits) {
                    if (c < '0' || c > '9')
                        return Framing::Invalid;
                    value = value * 10 + (c - '0');
                }
                if (hasLength && value != announced)
                    return Framing::Invalid;
                hasLength = true;
                announced = value;
            }
        }
    }
    if (hasEncoding)
        return HTTPModule::EqualsIgnoringCase(lastCoding, "chunked") ? Framing::Chunked : Framing::UntilClose;
    if (hasLength) {
        length = announced;
        return announced == 0 ? Framing::None : Framing::Length;
    }
    return Framing::UntilClose;
}

void ResponseReader::start(bool headRequest)
{
    // The bump ends any handler chain still running from the previous reply. The decoder is also
    // reset, so chunk state never leaks from one reply into the next.
    ++m_generation;
    m_state = State::Header;
    m_headRequest = headRequest;
    m_interimCount = 0;
    m_buffer.clear();
    m_scanFrom = 0;
    m_endLine.clear();
    m_framing = Framing::None;
    m_length = 0;
    m_bodyBytes = 0;
    m_chunked = ChunkedDecoder();
}

void ResponseReader::stop()
{
    ++m_generation;
    m_state = State::Idle;
    m_buffer.clear();
}

// In Idle or Finished, incoming bytes are ignored. Body bytes are passed on directly and never
// buffered.
void ResponseReader::feed(QByteArrayView data)
{
    if (m_state == State::Header) {
        m_buffer += data;
        readHeader();
    } else if (m_state == State::Body) {
        readBody(data);
    }
}

void ResponseReader::readHeader()
{
    while (m_state == State::Header) {
        // Scanning resumes where the last scan stopped, so bytes already checked are not checked
        // again.
        const BlankLine blank = findBlankLine(m_buffer, m_scanFrom);
        if (blank.at < 0) {
            m_scanFrom = blank.scannedTo;
            // The size limit is only enforced here when no blank line has been found yet.
            if (m_buffer.size() > maxHeaderBytes)
                fail(Failure::BadResponse);
            return;
        }
        if (blank.at > maxHeaderBytes) {
            fail(Failure::BadResponse);
            return;
        }
        // Captured before any handler runs so that every later handler call can be checked against
        // it.
        const quint64 generation = m_generation;
        const QByteArray block = takeHeaderBlock(blank);
        if (events.headerEndFound) {
            events.headerEndFound();
            if (generation != m_generation)
                return;
        }

        // The status line ends at the first line end of the kind the blank line used, and the
        // header fields are split by that same line end.
        const qsizetype lineEnd = block.indexOf(blank.lineEnd);
        const int status = StatusOf(lineEnd < 0 ? QByteArrayView(block) : QByteArrayView(block).first(lineEnd));
        HTTPHeaders headers;
        if (lineEnd >= 0)
            headers.Parse(QByteArrayView(block).sliced(lineEnd + blank.lineEnd.size()), blank.lineEnd);

        // A 101 is handled as final; `FramingOf` gives it None, so the reply finishes. `continue`
        // parses any further block already buffered.
        if (status >= 100 && status < 200 && status != 101) {
            if (!takeInterim(status, headers, generation))
                return;
            continue;
        }
        startBody(status, headers, generation);
        return;
    }
}

ResponseReader::BlankLine ResponseReader::findBlankLine(QByteArrayView b, qsizetype from)
{
    // The earliest blank line ends the block, whichever line end it uses. A line end cut off at the end of
    // what has come is looked at again when more comes.
    qsizetype i = from;
    for (; i < b.size(); ++i) {
        if (b[i] == '\n') {
            // A line end cut off at the end of the input breaks the loop, so `scannedTo` points at
            // it and the next scan looks at it again.
            if (i + 1 >= b.size())
                break;
            if (b[i + 1] == '\n')
                return {i, "\n", i};
        } else if (b[i] == '\r') {
            if (i + 1 >= b.size())
                break;
            if (b[i + 1] == '\r')
                return {i, "\r", i};
            if (b[i + 1] == '\n') {
                if (i + 3 >= b.size())
                    break;
                // For "A\r\n\r\nB", at index 1 this returns at 1 with "\r\n", so the block is "A".
                if (b[i + 2] == '\r' && b[i + 3] == '\n')
                    return {i, "\r\n", i};
            }
        }
    }
    return {-1, {}, i};
}

QByteArray ResponseReader::takeHeaderBlock(const BlankLine& blank)
{
    const QByteArray block = m_buffer.first(blank.at);
    // This removes the line end that closes the last line plus the blank line. In the example
    // above that is 1 + 4 bytes, leaving "B".
    m_buffer.remove(0, blank.at + 2 * blank.lineEnd.size());
    m_scanFrom = 0;
    m_endLine = blank.lineEnd;
    return block;
}

bool ResponseReader::takeInterim(int status, const HTTPHeaders& headers, quint64 generation)
{
    if (++m_interimCount > MaxInterimReplies) {
        fail(Failure::BadResponse);
        return false;
    }
    if (events.interim) {
        events.interim(status, headers);
        if (generation != m_generation)
            return false;
    }
    return true;
}

void ResponseReader::startBody(int status, const HTTPHeaders& headers, quint64 generation)
{
    // The state becomes Body before the header handler runs, so `headerDone()` is already true
    // inside it. The handler runs even when the framing turns out to be Invalid.
    m_framing = FramingOf(status, headers, m_headRequest, m_length);
    m_state = State::Body;
    const bool goOn = events.header ? events.header(status, headers) : true;
    if (generation != m_generation)
        return;
    if (!goOn) {
        stop(); // nothing more is read, not even what came in the same piece
        return;
    }
    if (m_framing == Framing::Invalid) {
        fail(Failure::BadResponse);
        return;
    }
    if (m_framing == Framing::None) {
        finish();
        return;
    }
    // Whatever follows the header block is body. The buffer is emptied because later feeds go
    // straight to `readBody`.
    const QByteArray rest = std::exchange(m_buffer, QByteArray());
    if (!rest.isEmpty())
        readBody(rest);
}

void ResponseReader::readBody(QByteArrayView data)
{
    switch (m_framing) {
    case Framing::Length: {
        const qint64 want = m_length - m_bodyBytes;
        // Bytes beyond the announced length belong to no reply of ours: they are dropped.
        deliver(data.first(static_cast<qsizetype>(std::min<qint64>(want, data.size()))));
        // The state check is needed because `deliver` may have failed the reply or a handler may
        // have stopped it.
        if (m_state == State::Body && m_bodyBytes == m_length)
            finish();
        break;
    }
    case Framing::Chunked: {
        while (!data.isEmpty() && m_state == State::Body) {
            // Bytes that come after Done or Error are never decoded, because the loop returns.
            m_decoded.clear();
            const qsizetype used = m_chunked.feed(data, m_decoded);
            data = data.sliced(used);
            if (!m_decoded.isEmpty()) {
                const quint64 generation = m_generation;
                deliver(m_decoded);
                if (generation != m_generation || m_state != State::Body)
                    return;
            }
            // Any data decoded before the error has already been delivered.
            if (m_chunked.state() == ChunkedDecoder::State::Error) {
                fail(Failure::BadResponse);
                return;
            }
            if (m_chunked.state() == ChunkedDecoder::State::Done) {
                finish();
                return;
            }
        }
        break;
    }
    case Framing::UntilClose:
        // No length ends this body; only `peerClosed` does.
        deliver(data);
        break;
    case Framing::None:
    case Framing::Invalid:
        break;
    }
}

void ResponseReader::deliver(QByteArrayView data)
{
    if (data.isEmpty())
        return;
    // An oversized piece is rejected whole. With a limit of 100, 95 bytes delivered and a 10-byte
    // piece, nothing of that piece is delivered.
    if (m_bodyBytes + data.size() > maxBodyBytes) {
        fail(Failure::BodyTooLarge);
        return;
    }
    m_bodyBytes += data.size();
    if (events.body)
        events.body(data);
}

void ResponseReader::peerClosed()
{
    switch (m_state) {
    case State::Header:
        fail(Failure::ClosedBeforeHeader);
        break;
    case State::Body:
        // A chunked body closed after its last chunk loses only trailers, so it counts as
        // complete. A body framed by length that is still short fails as Truncated.
        if (m_framing == Framing::UntilClose || (m_framing == Framing::Chunked && m_chunked.pastLastChunk()))
            finish();
        else
            fail(Failure::Truncated);
        break;
    case State::Idle:
    case State::Finished:
        break;
    }
}

void ResponseReader::finish()
{
    // The generation is bumped before the handler runs, so callers further up the stack that check
    // theirs stop.
    ++m_generation;
    m_state = State::Finished;
    m_buffer.clear();
    if (events.complete)
        events.complete();
}

void ResponseReader::fail(Failure failure)
{
    ++m_generation;
    // The state becomes Idle rather than Finished, so `started()` and `finished()` are both false
    // after a failure.
    m_state = State::Idle;
    m_buffer.clear();
    if (events.failed)
        events.failed(failure);
}
