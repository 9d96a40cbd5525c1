#pragma once

#include <chrono>

// The HTTPS probe's wait: seconds without progress before it counts as failed.
namespace chat {

std::chrono::milliseconds probeTimeout();

// Test seam: the probe's wait while it lives; the previous one comes back after.
class ScopedProbeTimeout {
public:
    explicit ScopedProbeTimeout(std::chrono::milliseconds timeout);
    ~ScopedProbeTimeout();
    ScopedProbeTimeout(const ScopedProbeTimeout&) = delete;
    ScopedProbeTimeout& operator=(const ScopedProbeTimeout&) = delete;

private:
    std::chrono::milliseconds m_previous;
};

} // namespace chat
