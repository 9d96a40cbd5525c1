#pragma once

#include <QString>

namespace service {

// The redirect page for an address: one line of HTML whose refresh goes to the address at once. The
// address is escaped for a single-quoted attribute; control and format characters are percent-encoded.
QString redirectPage(const QString& address);

} // namespace service
