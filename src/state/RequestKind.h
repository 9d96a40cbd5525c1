#pragma once

#include <QString>

// What a request is for. Globals.RequestType holds the kind of the request last started (None while idle or
// once a handler has cleared it), and every request object keeps a copy of its own.
enum class RequestKind {
    None,
    Post,       // the chat
    Get,        // the notice file
    Date,       // the server date
    Image,      // an image, or the endpoint test's picture
    UsageAlert, // the usage alert
    TokenPw,    // the remote token file
};

// The kind's name for traces: "POST", "GET", …; "" for None.
inline QString toText(RequestKind kind)
{
    switch (kind) {
    case RequestKind::None:
        return {};
    case RequestKind::Post:
        return QStringLiteral("POST");
    case RequestKind::Get:
        return QStringLiteral("GET");
    case RequestKind::Date:
        return QStringLiteral("DATE");
    case RequestKind::Image:
        return QStringLiteral("IMAGE");
    case RequestKind::UsageAlert:
        return QStringLiteral("USAGEALERT");
    case RequestKind::TokenPw:
        return QStringLiteral("TOKENPW");
    }
    return {};
}
