#pragma once

#include "state/RequestKind.h"

#include <QByteArray>
#include <QString>

class HttpHeaderList;

// What the request classes tell the user when a request fails, and what they read from every reply's
// headers. Kept apart from the handlers so each table can be read (and tested) as a table.
namespace chat {

enum class StatusLine {
    Main,  // the main window's
    Image, // the image window's
};

struct ReplyNotice {
    QString box;    // the message box's text (title, CR CR, text), or empty for no box
    QString status; // the status line's text
    StatusLine line{StatusLine::Main};
};

// A socket error of a request of `kind`.
ReplyNotice errorNotice(int code, RequestKind kind);
// A reply with a status other than 200. `address` is the address text the request was started with;
// `body` the reply body as text.
ReplyNotice statusNotice(int status, RequestKind kind, const QString& address, const QString& body);
// A socket error of the HTTPS probe (always the main window's line).
ReplyNotice probeErrorNotice(int code);

// A reply body as text for a message: UTF-8 when it reads as UTF-8, else the charset's Mac encoding (the
// proxy writes its own error texts that way).
QString replyBodyText(const QByteArray& body);

} // namespace chat
