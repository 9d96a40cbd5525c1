#pragma once

#include "localservice/HttpServer.h"

#include <QString>

#include <optional>

// Which requests the local service takes, and how it writes outside text into its log. The service holds
// the user's upstream key, so a web page in a browser on this machine must never get a request through:
// browsers can reach 127.0.0.1 and can make their own names point at it.
namespace localservice {

enum class Access {
    Local,     // Host names this service; no Origin, no Sec-Fetch-Site (Orvane sends neither)
    OwnClient, // also Orvane's "App-Client" header and, with a body, "Content-Type: application/json": a
               // browser can send those only after a preflight, which the service never grants
};

struct Refusal {
    int status{403};
    QByteArray text;
};

// The one check every request passes before its route runs; empty when the request is taken.
std::optional<Refusal> refusal(const HttpRequest& request, Access access);

// The text with every control and format character (line breaks, escapes, bidirectional marks) written as
// \xNN or \uNNNN, so that nothing a client sends can move the terminal's cursor or forge a log line.
QString escapedForLog(QStringView text);
// Request bytes for the log: Latin-1, escaped as above.
QString escapedForLog(QByteArrayView bytes);
// A line of the service's log as it is printed. Lines carry what clients sent (a path, a usage alert's
// figures), so they are escaped here, once, and nowhere before.
QString printedLogLine(const QString& line);

// The address as printed at start: without user name, password, query or fragment.
QString printableAddress(const QString& url);
// A warning when the upstream address sends the key in clear text to another machine, else empty.
QString plainUpstreamWarning(const QString& url);

} // namespace localservice
