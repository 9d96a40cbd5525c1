#pragma once

#include "state/RequestKind.h"
#include "webclient/core/HTTPHeaders.h"

#include <QByteArray>
#include <QString>

// The request the plain-HTTP client writes, by the kind of request, from plain values (the client fills
// them from the settings and windows when the connection is up).
namespace RequestFraming {

struct Request {
    RequestKind kind{RequestKind::None}; // the kind taken when the request started
    QByteArray path;                     // the request target
    QByteArray host;                     // the Host header's value (with a port that is not 80)
    QByteArray client;                   // User-Agent
    HTTPHeaders extras;                  // extra headers of the GET and usage-alert shapes
    QByteArray formData;                 // put into the query unless sendFormAfter
    bool sendFormAfter = false;
    bool headRequest = false; // a header-only request: the GET shape says HEAD
    // Whether "API-Key" and "Email" may go out: not after a redirect to another host or port. When the
    // key may not travel in clear (see keyAllowed), "API-Key" goes out empty.
    bool credentialsAllowed = true;
    bool keyAllowed = true;

    // Settings.
    QString apiKey, overridePOST, currentProxyServer, theme, speechEnabled, email, usageLevel;

    // Image request.
    QString imagePrompt;        // as typed
    QString imagePromptEscaped; // escaped for a JSON string
    QString imageSize;

    // Chat request.
    QByteArray chatBody; // UTF-8
    QString model;
    qint32 maxTokens = 0;
    QString initialPromptEscaped;
    QString temperature;
    QString charset;
};

// The whole request text, or empty when a chat request has no body to send. `path` gets the form data
// (and formData is emptied) as the request is built.
QByteArray Build(Request& request);

// The "Text-Encoding" value of a charset; empty when there is none.
QByteArray TextEncodingOf(const QString& charset);
// Whether a model takes a "Temperature" header.
bool SendsTemperature(const QString& model);

} // namespace RequestFraming
