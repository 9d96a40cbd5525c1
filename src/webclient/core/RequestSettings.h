#pragma once

#include <QString>

#include <functional>

namespace RequestFraming {
struct Request;
}

namespace webclient {

// What a request reads from the windows when its connection is up, handed in by the client's owner. Without
// them an image request goes without a prompt and a size, and a chat names the model in force.
struct WindowInputs {
    std::function<QString()> imagePrompt; // the image window's prompt
    std::function<QString()> imageSize;   // the size chosen in the image window
    std::function<QString()> chatModel;   // the model id the settings window names
};

// Fills a request's settings, prompt and chat body from the program's state at the moment the
// connection is up, for the request's kind. An image request of the endpoint test (`testRequest`) asks for
// the test's picture; any other asks for the image window's prompt.
void FillRequestSettings(RequestFraming::Request& request, const WindowInputs& inputs, bool testRequest);

} // namespace webclient
