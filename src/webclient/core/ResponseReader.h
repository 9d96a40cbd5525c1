#pragma once

#include "webclient/core/HTTPHeaders.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Decodes a chunked body as it streams in: size lines (extensions ignored), data, the line end after
// each chunk, and the trailer lines after the last chunk, which are dropped.
class ChunkedDecoder {
public:
    enum class State { Size, Data, DataEnd, Trailers, Done, Error };

    // Decodes what it can of `input` and appends the data to `out`; returns the bytes consumed. Stops at
    // the end of the body (Done) or at malformed framing (Error).
    qsizetype feed(QByteArrayView input, QByteArray& out);
    State state() const { return m_state; }
    // The last chunk has been seen: a connection closed now loses nothing but trailers.
    bool pastLastChunk() const { return m_state == State::Trailers || m_state == State::Done; }

    static constexpr qsizetype MaxLineBytes = 4096;     // a size line with its extensions, or one trailer
    static constexpr qsizetype MaxTrailerBytes = 65536; // all trailer lines together

private:
    bool takeLine(QByteArrayView input, qsizetype& used, QByteArray& line);

    State m_state = State::Size;
    QByteArray m_line;
    qint64 m_remaining = 0;
    qsizetype m_trailerBytes = 0;
};

// The receiving half of the client, without sockets: bytes in, events out. It finds each header block
// (ended by the earliest blank line, whether CR LF, CR or LF), skips interim 1xx replies, works out the
// body's length as RFC 9112 says (Transfer-Encoding chunked wins over Content-Length, which must be
// valid; no body after HEAD, 204 or 304; else the body ends with the connection), and hands the body on
// as it arrives, decoded. Header blocks and bodies are bounded.
class ResponseReader {
public:
    enum class Failure {
        BadResponse,        // malformed framing, or a header block over its limit
        BodyTooLarge,       // more body than the limit
        Truncated,          // the connection closed before the body was whole
        ClosedBeforeHeader, // the connection closed before a whole header block
    };
    enum class Framing { None, Length, Chunked, UntilClose, Invalid };

    struct Events {
        std::function<void(int status, const HTTPHeaders& headers)> interim; // a 1xx reply, then more follows
        // The final reply's header. Return false to read nothing more.
        std::function<bool(int status, const HTTPHeaders& headers)> header;
        std::function<void(QByteArrayView data)> body;
        std::function<void()> complete;
        std::function<void(Failure failure)> failed;
        std::function<void()> headerEndFound; // each time a header block's end is seen
    };

    Events events;
    qsizetype maxHeaderBytes = 65536;
    qint64 maxBodyBytes = 64LL * 1024 * 1024;

    // Starts a new reply; `headRequest`: the request was HEAD, so no body follows.
    void start(bool headRequest);
    void feed(QByteArrayView data);
    void peerClosed();
    // Reports nothing more until the next start.
    void stop();

    bool started() const { return m_state == State::Header || m_state == State::Body; }
    bool headerDone() const { return m_state >= State::Body; }
    bool finished() const { return m_state == State::Finished; }
    Framing framing() const { return m_framing; }
    // The announced body length for Framing::Length, else -1.
    qint64 contentLength() const { return m_framing == Framing::Length ? m_length : -1; }
    qint64 bodyBytes() const { return m_bodyBytes; }
    // The line end the header used: CR LF, CR or LF.
    const QByteArray& endLine() const { return m_endLine; }

    // The status code of a status line: its second blank-separated field when that is three digits, else 0.
    static int StatusOf(QByteArrayView statusLine);
    // The framing a final reply's header announces.
    static Framing FramingOf(int status, const HTTPHeaders& headers, bool headRequest, qint64& length);

private:
    enum class State { Idle, Header, Body, Finished };

    // Where a header block ends: the blank line's start and its line end; with none yet (at < 0), how far
    // the scan got.
    struct BlankLine {
        qsizetype at;
        QByteArray lineEnd;
        qsizetype scannedTo;
    };

    void readHeader();
    static BlankLine findBlankLine(QByteArrayView b, qsizetype from);
    // Cuts the block and its blank line from the buffer; returns the block without them.
    QByteArray takeHeaderBlock(const BlankLine& blank);
    // A 1xx reply seen; false when reading stops (too many of them, or a handler ended the reply).
    bool takeInterim(int status, const HTTPHeaders& headers, quint64 generation);
    // The final reply's header seen: its framing, then whatever body came with it.
    void startBody(int status, const HTTPHeaders& headers, quint64 generation);
    void readBody(QByteArrayView data);
    void deliver(QByteArrayView data);
    void finish();
    void fail(Failure failure);

    State m_state = State::Idle;
    quint64 m_generation = 0;
    bool m_headRequest = false;
    int m_interimCount = 0;
    QByteArray m_buffer; // header bytes not parsed yet
    qsizetype m_scanFrom = 0;
    QByteArray m_endLine;
    Framing m_framing = Framing::None;
    qint64 m_length = 0;
    qint64 m_bodyBytes = 0;
    ChunkedDecoder m_chunked;
    QByteArray m_decoded;
};
