#pragma once

#include "OrvaneTest.h"

#include "localservice/ScriptedServer.h"

// The tests' server: the local service's scripted mode, listening on an ephemeral 127.0.0.1 port from
// construction on. TLS modes use the test certificate authority; trust it with ScopedTrustedTestCa.
//
//     FakeServer fake(FakeServer::Mode::Tls);
//     fake.enqueue("/https/", {.body = "true"});
//     socket.get(fake.url("/https/"));
//     ASSERT_TRUE(fake.waitForRequests(1));
class FakeServer : public localservice::ScriptedServer {
public:
    enum class Mode {
        Plain,
        Tls,          // certificate for 127.0.0.1 from the test authority
        PlainAndTls,  // both on one port
        UntrustedTls, // certificate from an authority nobody trusts
        WrongHostTls, // certificate from the test authority, for another host
    };

    explicit FakeServer(Mode mode = Mode::Plain);

    // Pumps events until `count` requests have come; a test failure when they don't.
    bool waitForRequests(int count, int timeoutMs = WaitDeadlineMs);
};
