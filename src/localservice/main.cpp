// orvane-localservice: the maker's web services as Orvane expects them, on 127.0.0.1 only.

#include "localservice/HttpServer.h"
#include "localservice/RequestPolicy.h"
#include "localservice/ServiceSettings.h"
#include "localservice/StandInService.h"
#include "platform/Files.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each line passes through printedLogLine before it reaches stderr; StandInService gets this same
// function for its own log lines.
void say(const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(localservice::printedLogLine(line))); }

// A certificate or a key in PEM: a few kilobytes. The user named the file, so a link to it is fine.
QByteArray readPem(const QString& path, QString* error)
{
    // The 1 MiB cap ends the read of a file far larger than a PEM.
    const Files::WholeFile file = Files::readWholeFile(path, 1024 * 1024, Files::Links::Follow);
    // On failure the path and reason go into `error` and empty bytes come back, which the null
    // checks in main then reject.
    if (!file.bytes)
        *error = path + u": "_s + file.error;
    return file.bytes.value_or(QByteArray());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"orvane-localservice"_s);

    const QString path = localservice::ServiceSettings::defaultPath();
    // A missing settings file gets a template written first, then is loaded as usual; if the write
    // fails, that is only reported and loading still runs.
    if (!QFile::exists(path)) {
        const QString error = localservice::ServiceSettings::writeTemplate(path);
        say(error.isEmpty() ? u"wrote the settings template "_s + path
                            : u"could not write the settings template "_s + path + u": "_s + error);
    }
    QStringList notes;
    const localservice::ServiceSettings settings = localservice::ServiceSettings::load(path, &notes);
    for (const QString& note : notes)
        say(note);

    localservice::StandInService service(settings, say);
    localservice::HttpServer server(service.handler());
    bool tls = false;
    // TLS is tried when either path is set, so setting only one of them leaves the other empty,
    // gives no certificate or key, and ends the service with status 1.
    if (!settings.tlsCertificate.isEmpty() || !settings.tlsKey.isEmpty()) {
        QString error;
        const QByteArray certificatePem = readPem(settings.tlsCertificate, &error);
        const QByteArray keyPem = readPem(settings.tlsKey, &error);
        const QSslCertificate certificate(certificatePem, QSsl::Pem);
        // The PEM's key type isn't checked first, so RSA is tried and then EC; a key of any other
        // type stays null and is refused.
        QSslKey key(keyPem, QSsl::Rsa, QSsl::Pem);
        if (key.isNull())
            key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
        if (!error.isEmpty() || certificate.isNull() || key.isNull()) {
            say(u"cannot use the TLS certificate and key: "_s + (error.isEmpty() ? u"not PEM"_s : error));
            return 1;
        }
        // PlainAndTls serves both plain and TLS clients on the one port passed to
        // listenOnLoopback.
        server.setTls(certificate, key, localservice::HttpServer::Transport::PlainAndTls);
        tls = true;
    }
    if (!server.listenOnLoopback(settings.port)) {
        say(u"cannot listen on 127.0.0.1:"_s + QString::number(settings.port) + u": "_s + server.errorString());
        return 1;
    }
    say(u"listening on "_s + server.baseUrl() + (tls ? u" (plain and TLS)"_s : QString()) +
        (settings.upstreamUrl.isEmpty() ? u", no chat service connected"_s
                                        : u", chats go to "_s + localservice::printableAddress(settings.upstreamUrl)));
    // The check runs after listening starts, so a warning only informs and never stops the
    // service.
    if (const QString warning = localservice::plainUpstreamWarning(settings.upstreamUrl); !warning.isEmpty())
        say(warning);
    return app.exec();
}
