#pragma once

namespace RequestFraming {
struct Request;
}

namespace webclient {

// Fills a request's settings, prompt and chat body from the program's state at the moment the
// connection is up, for the request's kind.
void FillRequestSettings(RequestFraming::Request& request);

} // namespace webclient
