#pragma once

#include "platform/Http.h"

#include <QStringView>

// What every request to the maker's services says of the program that sends it.
namespace ServiceHeaders {

// The "App-Client" value; the local service knows the program's own requests by it.
inline constexpr QStringView AppClient{u"UB"};

// The headers every request to the maker's services carries, in the order they are sent: "App-Version" (this
// build's version) and "App-Client".
HttpHeaderList shared();

} // namespace ServiceHeaders
