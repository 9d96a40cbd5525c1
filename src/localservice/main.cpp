// orvane-localservice: the maker's web services as Orvane expects them, on 127.0.0.1 only.

#include "localservice/HttpServer.h"
#include "localservice/RequestPolicy.h"
#include "localservice/ServiceSettings.h"
#include "localservice/StandInService.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

void say(const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(localservice::printedLogLine(line))); }

QByteArray readAll(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = path + u": "_s + f.errorString();
        return {};
    }
    return f.readAll();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"orvane-localservice"_s);

    const QString path = localservice::ServiceSettings::defaultPath();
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
    if (!settings.tlsCertificate.isEmpty() || !settings.tlsKey.isEmpty()) {
        QString error;
        const QByteArray certificatePem = readAll(settings.tlsCertificate, &error);
        const QByteArray keyPem = readAll(settings.tlsKey, &error);
        const QSslCertificate certificate(certificatePem, QSsl::Pem);
        QSslKey key(keyPem, QSsl::Rsa, QSsl::Pem);
        if (key.isNull())
            key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
        if (!error.isEmpty() || certificate.isNull() || key.isNull()) {
            say(u"cannot use the TLS certificate and key: "_s + (error.isEmpty() ? u"not PEM"_s : error));
            return 1;
        }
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
    if (const QString warning = localservice::plainUpstreamWarning(settings.upstreamUrl); !warning.isEmpty())
        say(warning);
    return app.exec();
}
