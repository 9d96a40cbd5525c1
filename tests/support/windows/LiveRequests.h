#pragma once

#include "chat/RequestSockets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>

// The program's requests still in flight. Deferred deletes run first: a request that has ended deletes
// itself later, and it must not count as live.
inline QList<RequestSocket*> liveRequests()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return QCoreApplication::instance()->findChildren<RequestSocket*>(Qt::FindDirectChildrenOnly);
}
