#pragma once

#include "FakeServer.h"
#include "OrvaneTest.h"

#include "platform/ServiceEndpoints.h"
#include "state/Version.h"

#include <QString>

#include <memory>
#include <optional>

// A notice file that offers nothing and locks nothing.
inline const QByteArray QUIET_NOTICE =
    "currentX: " + Version::Text.toUtf8() + "\ncurrentXChangeLog: \nxUrl: \nserverMessage: \nlockApplication: false\n";

// A chat set up as start-up leaves it (English, the default personality and model, Western), with the
// maker's services on a fake server.
class TransportTest : public OrvaneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every maker address on this server; the probe at its TLS form.
    void useMakerServer(const FakeServer& fake);
    // Every maker address at this base ("http://127.0.0.1:<port>").
    void useMakerServer(const QString& base);
    // The user types the prompt and clicks Send.
    void sendPrompt(const QString& text);
    // Pumps events until every request object has handled its last event.
    bool waitForRequestsToEnd(int timeoutMs = WaitDeadlineMs);

    QString mainStatus() const;
    QString imageStatus() const;

private:
    std::optional<ServiceEndpoints::ScopedOverride> m_endpoints;
};
