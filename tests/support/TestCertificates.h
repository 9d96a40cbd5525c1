#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>

// A certificate and its private key, in memory and as PEM files.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
    QString certificatePath;
    QString keyPath;
};

// A certificate authority made at test time with openssl (once per test binary), and the server
// certificates the TLS tests need.
class TestCertificateAuthority {
public:
    static const TestCertificateAuthority& shared();

    bool isValid() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    const QSslCertificate& caCertificate() const { return m_ca.certificate; }
    // For 127.0.0.1 and localhost, signed by the CA.
    const TestCertificate& server() const { return m_server; }
    // Signed by the CA, but for another host name only.
    const TestCertificate& otherHost() const { return m_otherHost; }
    // For 127.0.0.1, signed by an authority nobody trusts.
    const TestCertificate& untrusted() const { return m_untrusted; }

private:
    TestCertificateAuthority();
    bool make();

    QTemporaryDir m_dir;
    QString m_error;
    TestCertificate m_ca;
    TestCertificate m_server;
    TestCertificate m_otherHost;
    TestCertificate m_untrusted;
};

// While it lives, the program's HTTP requests trust the test authority on top of the system's.
class ScopedTrustedTestCa {
public:
    ScopedTrustedTestCa();
    ~ScopedTrustedTestCa();
    ScopedTrustedTestCa(const ScopedTrustedTestCa&) = delete;
    ScopedTrustedTestCa& operator=(const ScopedTrustedTestCa&) = delete;

private:
    QList<QSslCertificate> m_previous;
};
