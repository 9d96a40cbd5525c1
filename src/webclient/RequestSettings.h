#pragma once

namespace RequestFraming {
struct Request;
}

namespace webclient {

// Fills a request's settings, prompt and chat body from the program's state at the moment the
// connection is up, for the request's kind. An image request of the endpoint test (`testRequest`) asks for
// the test's picture; any other asks for the image window's prompt.
void FillRequestSettings(RequestFraming::Request& request, bool testRequest);

} // namespace webclient
