// The plain-HTTP client's requests, in their least form until the client comes.
#include "state/StandInHook.h"
#include "webclient/BasicHTTP.h"

using namespace Qt::Literals::StringLiterals;

void BasicHTTP::Get(const QString& address) { StandInHook::called(u"BasicHTTP.Get "_s + address); }
