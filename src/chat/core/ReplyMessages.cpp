/*
 * Turns failed requests into ReplyNotice values: message-box text, status-line text and which
 * window's status line gets it. errorNotice handles socket error codes, statusNotice replies whose
 * status is not 200, and probeErrorNotice socket errors of the HTTPS probe. replyBodyText gives
 * the reply bytes as text for the notices that quote the body. An empty box field means only the
 * status line changes.
 */
#include "chat/core/ReplyMessages.h"

#include "state/Globals.h"
#include "chat/core/ChatCoreGlobals.h"
#include "platform/Http.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"

#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace chat {
namespace {

// Title, two CRs, then text; nested in the 500 and fallback cases to make three paragraphs.
QString box(const QString& title, const QString& text) { return title + Globals::CR + Globals::CR + text; }

// Image requests report on the image window's line, every other kind on the main one.
StatusLine lineFor(RequestKind kind) { return kind == RequestKind::Image ? StatusLine::Image : StatusLine::Main; }

} // namespace

ReplyNotice errorNotice(int code, RequestKind kind)
{
    switch (code) {
    case Http::ErrorUnreachable:
        return {u"The proxy server was unreachable, it may be undergoing maintennance. Wait a minute or two and try "
                u"again."_s,
                u"Error: Try again soon."_s, lineFor(kind)};
    // Host-not-found and no-network go to the main line whatever the kind, unlike the other codes
    // here.
    case Http::ErrorHostNotFound:
        return {box(u"The proxy server was unreachable"_s,
                    u"If you are using a custom proxy server, please check the address has been entered correctly."_s),
                u"Error: Proxy server may be misconfigured."_s, StatusLine::Main};
    case Http::ErrorNoNetwork:
        return {box(u"The server was unreachable"_s, u"Please check your internet connection."_s),
                u"Error: Check Internet Connection."_s, StatusLine::Main};
    case Http::ErrorReplyTooLarge:
        return {box(u"The reply was too large"_s,
                    u"The server sent more than Orvane accepts for this request, so the reply was not used."_s),
                u"Error: Reply too large."_s, lineFor(kind)};
    case Http::ErrorHeadersTooLarge:
        return {box(u"The reply was too large"_s,
                    u"The server sent more header data than Orvane accepts, so the reply was not used."_s),
                u"Error: Reply headers too large."_s, lineFor(kind)};
    // An unlisted code gets no box, only its number, e.g. code 99 shows "Error: 99".
    default:
        return {{}, u"Error: "_s + QString::number(code), lineFor(kind)};
    }
}

ReplyNotice statusNotice(int status, RequestKind kind, const QString& address, const QString& body)
{
    // The listed statuses are checked before the address, so a 500 from the notice-file address
    // still gets the server-error text, not the update-service one.
    switch (status) {
    case 429: {
        const QString text = kind == RequestKind::Image
                                 ? u"OpenAI's API is currently overloaded. Please try again soon."_s
                                 : u"OpenAI's API is currently overloaded for this AI model. Please try again soon."_s;
        return {box(u"OpenAI API overloaded."_s, text), u"OpenAI API overloaded. Try again."_s, lineFor(kind)};
    }
    case 400:
        // The server's own reply body becomes the box text.
        return {box(u"Couldn't retrieve a response."_s, body), u"Couldn't retrieve response."_s, lineFor(kind)};
    case 504:
        return {box(u"Server Timeout"_s, u"The OpenAi API took too long to respond and the connection timed out."_s),
                u"Server Timeout: 504"_s, lineFor(kind)};
    // Nested box: title, explanation, then "Error: " followed by the body, each separated by two
    // CRs.
    case 500:
        return {box(u"A Server Error Occurred"_s,
                    box(u"Something unexpected happened with the server's response. Please let Brackwell SW know if "
                        u"this issue persists."_s,
                        u"Error: "_s + body)),
                u"Server Error: 500"_s, lineFor(kind)};
    case 102:
        return {box(u"The Server Was Unreachable"_s,
                    u"The server may be undergoing maintennance. Wait a minute or two and try again."_s),
                u"Server undergoing maintennance."_s, lineFor(kind)};
    // Any other status falls through to the address and kind checks below.
    default:
        break;
    }
    // Only the plain-HTTP forms of the two maker addresses: a chat to the proxy over TLS takes the rows below.
    if (Text::equals(address, ServiceEndpoints::noticeFile()))
        return {box(u"Something went wrong.."_s, u"The update service is not available."_s),
                u"Update service unavailable."_s, StatusLine::Main};
    if (Text::equals(address, ServiceEndpoints::chatProxy()))
        return {box(u"Something went wrong.."_s, u"The proxy server is unavailable. Please try again soon."_s),
                u"Server Unavailable."_s, StatusLine::Main};
    // An image failure shows just the body; a chat failure adds the custom-proxy hint after it.
    if (kind == RequestKind::Image)
        return {box(u"An error occured while waiting for a response."_s, body), u"Unknown Network Error"_s,
                StatusLine::Image};
    return {box(u"An error occured while waiting for a response."_s,
                box(body, u"If you are using a custom proxy server, please ensure the address is correct."_s)),
            u"Unknown Network Error"_s, StatusLine::Main};
}

// Only two fields are given, so line takes its default, Main; the default case shows e.g. "Secure
// server error: 5".
ReplyNotice probeErrorNotice(int code)
{
    switch (code) {
    case Http::ErrorUnreachable:
        return {u"The secure proxy server was unreachable, it may be undergoing maintennance. Wait a minute or two "
                u"and try again."_s,
                u"HTTPS Error: Try again soon."_s};
    case Http::ErrorHostNotFound:
        return {box(u"The secure proxy server was unreachable"_s,
                    u"If you are using a custom proxy server, please check the address has been entered correctly."_s),
                u"Error: Proxy server may be misconfigured."_s};
    case Http::ErrorNoNetwork:
        return {box(u"The secure server was unreachable"_s, u"Please check your internet connection."_s),
                u"Error: Check Internet Connection."_s};
    default:
        return {{}, u"Secure server error: "_s + QString::number(code)};
    }
}

QString replyBodyText(const QByteArray& body)
{
    // Stateless, so one call's invalid bytes leave no state for the next; an empty body decodes to
    // empty text without error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(body);
    if (!utf8.hasError())
        return text;
    // Any invalid UTF-8 sequence sends the whole body through the Mac conversion for UserCharset
    // instead.
    return Globals::ConvertMacScriptToUTF8(body, Globals::UserCharset);
}

} // namespace chat
