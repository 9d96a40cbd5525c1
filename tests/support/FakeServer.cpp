/*
 * Configures TLS from the shared test authority according to the mode, then starts listening;
 * waitForRequests pumps events until enough requests arrive.
 */
#include "FakeServer.h"

#include "OrvaneTest.h"
#include "TestCertificates.h"

FakeServer::FakeServer(Mode mode)
{
    using Transport = localservice::HttpServer::Transport;
    if (mode != Mode::Plain) {
        const auto& ca = TestCertificateAuthority::shared();
        EXPECT_TRUE(ca.isValid()) << ca.error().toStdString();
        // Tls and PlainAndTls both use the server certificate; only the transport passed below
        // differs.
        const TestCertificate& c = mode == Mode::UntrustedTls   ? ca.untrusted()
                                   : mode == Mode::WrongHostTls ? ca.otherHost()
                                                                : ca.server();
        setTls(c.certificate, c.key, mode == Mode::PlainAndTls ? Transport::PlainAndTls : Transport::Tls);
    }
    EXPECT_TRUE(listen()) << "the fake server cannot listen on 127.0.0.1";
}

bool FakeServer::waitForRequests(int count, int timeoutMs)
{
    // Returns false when timeoutMs passes before the request count is reached.
    return waitUntil([&] { return requests().size() >= count; }, timeoutMs);
}
