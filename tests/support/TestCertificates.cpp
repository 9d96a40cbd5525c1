#include "TestCertificates.h"

#include "platform/Http.h"

#include <QFile>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace {

bool run(const QString& folder, const QStringList& arguments, QString* error)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl %1 failed: %2 %3")
                     .arg(arguments.join(u' '), openssl.errorString(), QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

TestCertificate loadCertificate(const QString& folder, const QString& name)
{
    TestCertificate c;
    c.certificatePath = folder + u'/' + name + u".pem"_s;
    c.keyPath = folder + u'/' + name + u".key"_s;
    QFile cert(c.certificatePath);
    QFile key(c.keyPath);
    if (cert.open(QIODevice::ReadOnly))
        c.certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
    if (key.open(QIODevice::ReadOnly))
        c.key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
    return c;
}

const QStringList EC_KEY = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

} // namespace

const TestCertificateAuthority& TestCertificateAuthority::shared()
{
    static const TestCertificateAuthority ca;
    return ca;
}

TestCertificateAuthority::TestCertificateAuthority()
{
    if (!m_dir.isValid())
        m_error = QStringLiteral("no temporary folder");
    else
        make();
}

bool TestCertificateAuthority::make()
{
    const QString dir = m_dir.path();
    // An authority: self-signed, allowed to sign.
    auto makeCa = [&](const QString& name, const QString& commonName) {
        return run(dir,
                   QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-new")} + EC_KEY +
                       QStringList{QStringLiteral("-keyout"), name + u".key"_s, QStringLiteral("-out"), name + u".pem"_s,
                                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                   u"/CN="_s + commonName, QStringLiteral("-addext"),
                                   QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                                   QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                   &m_error);
    };
    // A server certificate for `altNames`, signed by `ca`.
    auto makeServer = [&](const QString& name, const QString& ca, const QByteArray& altNames) {
        if (!writeText(dir + u'/' + name + u".ext"_s, "subjectAltName=" + altNames +
                                                        "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")) {
            m_error = QStringLiteral("cannot write the extension file");
            return false;
        }
        return run(dir,
                   QStringList{QStringLiteral("req"), QStringLiteral("-new")} + EC_KEY +
                       QStringList{QStringLiteral("-keyout"), name + u".key"_s, QStringLiteral("-out"), name + u".csr"_s,
                                   QStringLiteral("-subj"), u"/CN="_s + name},
                   &m_error) &&
               run(dir,
                   {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), name + u".csr"_s,
                    QStringLiteral("-CA"), ca + u".pem"_s, QStringLiteral("-CAkey"), ca + u".key"_s,
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), name + u".pem"_s, QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-extfile"), name + u".ext"_s},
                   &m_error);
    };
    if (!makeCa(QStringLiteral("ca"), QStringLiteral("Orvane Test CA")) ||
        !makeCa(QStringLiteral("rogue-ca"), QStringLiteral("Untrusted Test CA")) ||
        !makeServer(QStringLiteral("server"), QStringLiteral("ca"), "IP:127.0.0.1,DNS:localhost") ||
        !makeServer(QStringLiteral("other-host"), QStringLiteral("ca"), "DNS:elsewhere.test") ||
        !makeServer(QStringLiteral("untrusted"), QStringLiteral("rogue-ca"), "IP:127.0.0.1,DNS:localhost"))
        return false;
    m_ca = loadCertificate(dir, QStringLiteral("ca"));
    m_server = loadCertificate(dir, QStringLiteral("server"));
    m_otherHost = loadCertificate(dir, QStringLiteral("other-host"));
    m_untrusted = loadCertificate(dir, QStringLiteral("untrusted"));
    for (const TestCertificate* c : {&m_ca, &m_server, &m_otherHost, &m_untrusted}) {
        if (c->certificate.isNull() || c->key.isNull()) {
            m_error = u"cannot load "_s + c->certificatePath;
            return false;
        }
    }
    return true;
}

ScopedTrustedTestCa::ScopedTrustedTestCa()
    : m_previous(Http::setExtraTrustedCertificatesForTests({TestCertificateAuthority::shared().caCertificate()}))
{
}

ScopedTrustedTestCa::~ScopedTrustedTestCa() { Http::setExtraTrustedCertificatesForTests(m_previous); }
