/*
 * Builds, once per test binary, EC certificates with the openssl command in a temporary folder: a
 * trusted and a rogue authority, and three server certificates signed by them. Each openssl step
 * runs in that folder, the results are loaded back as QSslCertificate and QSslKey, and the first
 * failure is kept as the error. ScopedTrustedTestCa adds the trusted authority to the program's
 * HTTP trust while it lives.
 */
#include "TestCertificates.h"

#include "OrvaneTest.h"

#include "platform/Http.h"

#include <QFile>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace {

bool run(const QString& folder, const QStringList& arguments, QString* error)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    // Merged channels put openssl's diagnostics into the error text.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(u"openssl"_s, arguments);
    if (!openssl.waitForFinished(ProgramDeadlineMs) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        *error = u"openssl %1 failed: %2 %3"_s.arg(arguments.join(u' '), openssl.errorString(),
                                                   QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    // False also on a short write.
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

TestCertificate loadCertificate(const QString& folder, const QString& name)
{
    TestCertificate c;
    c.certificatePath = folder + u'/' + name + u".pem"_s;
    c.keyPath = folder + u'/' + name + u".key"_s;
    QFile cert(c.certificatePath);
    QFile key(c.keyPath);
    // A missing or unreadable file leaves a null certificate or key, which make() reports.
    if (cert.open(QIODevice::ReadOnly))
        c.certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
    if (key.open(QIODevice::ReadOnly))
        c.key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
    return c;
}

// A new P-256 key for each request, written without a passphrase so Qt can read it.
const QStringList EC_KEY = {u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s};

} // namespace

const TestCertificateAuthority& TestCertificateAuthority::shared()
{
    // Built on first use and kept for the rest of the binary's run.
    static const TestCertificateAuthority ca;
    return ca;
}

TestCertificateAuthority::TestCertificateAuthority()
{
    if (!m_dir.isValid())
        m_error = u"no temporary folder"_s;
    else
        make();
}

bool TestCertificateAuthority::make()
{
    const QString dir = m_dir.path();
    // An authority: self-signed, allowed to sign.
    auto makeCa = [&](const QString& name, const QString& commonName) {
        // Self-signed, valid two days, with extensions that let it sign certificates.
        return run(dir,
                   QStringList{u"req"_s, u"-x509"_s, u"-new"_s} + EC_KEY +
                       QStringList{u"-keyout"_s, name + u".key"_s, u"-out"_s, name + u".pem"_s, u"-days"_s, u"2"_s,
                                   u"-subj"_s, u"/CN="_s + commonName, u"-addext"_s,
                                   u"basicConstraints=critical,CA:TRUE"_s, u"-addext"_s,
                                   u"keyUsage=critical,keyCertSign,cRLSign"_s},
                   &m_error);
    };
    // A server certificate for `altNames`, signed by `ca`.
    auto makeServer = [&](const QString& name, const QString& ca, const QByteArray& altNames) {
        // The extension file names the hosts the certificate is for and limits it to server use.
        if (!writeText(dir + u'/' + name + u".ext"_s,
                       "subjectAltName=" + altNames + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")) {
            m_error = u"cannot write the extension file"_s;
            return false;
        }
        // A key and signing request first, then the authority signs it; -CAcreateserial creates
        // the serial file when there is none.
        return run(dir,
                   QStringList{u"req"_s, u"-new"_s} + EC_KEY +
                       QStringList{u"-keyout"_s, name + u".key"_s, u"-out"_s, name + u".csr"_s, u"-subj"_s,
                                   u"/CN="_s + name},
                   &m_error) &&
               run(dir,
                   {u"x509"_s, u"-req"_s, u"-in"_s, name + u".csr"_s, u"-CA"_s, ca + u".pem"_s, u"-CAkey"_s,
                    ca + u".key"_s, u"-CAcreateserial"_s, u"-out"_s, name + u".pem"_s, u"-days"_s, u"2"_s,
                    u"-extfile"_s, name + u".ext"_s},
                   &m_error);
    };
    // Authorities come before the certificates they sign; the first failing step stops the chain,
    // with m_error already set by it.
    if (!makeCa(u"ca"_s, u"Orvane Test CA"_s) || !makeCa(u"rogue-ca"_s, u"Untrusted Test CA"_s) ||
        !makeServer(u"server"_s, u"ca"_s, "IP:127.0.0.1,DNS:localhost") ||
        !makeServer(u"other-host"_s, u"ca"_s, "DNS:elsewhere.test") ||
        !makeServer(u"untrusted"_s, u"rogue-ca"_s, "IP:127.0.0.1,DNS:localhost"))
        return false;
    m_ca = loadCertificate(dir, u"ca"_s);
    m_server = loadCertificate(dir, u"server"_s);
    m_otherHost = loadCertificate(dir, u"other-host"_s);
    m_untrusted = loadCertificate(dir, u"untrusted"_s);
    // Any certificate or key that did not load fails the whole set.
    for (const TestCertificate* c : {&m_ca, &m_server, &m_otherHost, &m_untrusted}) {
        if (c->certificate.isNull() || c->key.isNull()) {
            m_error = u"cannot load "_s + c->certificatePath;
            return false;
        }
    }
    return true;
}

// Keeps the list the setter returns and hands it back to the setter in the destructor.
ScopedTrustedTestCa::ScopedTrustedTestCa()
    : m_previous(Http::setExtraTrustedCertificatesForTests({TestCertificateAuthority::shared().caCertificate()}))
{}

ScopedTrustedTestCa::~ScopedTrustedTestCa() { Http::setExtraTrustedCertificatesForTests(m_previous); }
