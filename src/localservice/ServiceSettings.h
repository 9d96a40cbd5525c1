#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The local service's own settings file ("orvane-localservice.conf" in the XDG config folder): key=value
// lines, "#" at the start of a line or after a blank starts a comment (ConfigLines). It may hold the upstream
// service's key, so it is kept private (mode 0600).
namespace localservice {

using namespace Qt::Literals::StringLiterals;

struct ServiceSettings {
    quint16 port{0};
    QString upstreamUrl;    // the chat-completions address chats are forwarded to; empty: none
    QByteArray upstreamKey; // sent when the request brings no key of its own; never logged
    QString upstreamModel;  // sent instead of the model the program asks for, when set
    QString upstreamTokenField{u"max_tokens"_s};
    QString imageUpstreamUrl;   // the images address image requests are forwarded to (with upstreamKey when
                                // the request brings no key); empty: the service draws a picture itself
    QString imageUpstreamModel; // sent as the model, when set
    QString imageUpstreamSize;  // sent instead of the size asked for, when set (services take few sizes)
    QString tlsCertificate;     // PEM files: with both, the port also speaks TLS
    QString tlsKey;
    QString noticeFile;     // a file served as the notice file, read afresh for every request; empty: the
                            // built-in one (the program's own version: nothing offered, no message, no lock)
    QByteArray remoteToken; // served as the remote token file; empty: none (404). Never logged
    QString path;           // the file these came from

    static QString defaultPath();
    // A missing file gives the defaults. Unusable lines are reported in `notes`, and so is making a file
    // that holds a key private when others could read it.
    static ServiceSettings load(const QString& path, QStringList* notes);
    // Writes a commented file with the defaults, mode 0600. Returns an empty string or the reason it failed.
    static QString writeTemplate(const QString& path);
};

} // namespace localservice
