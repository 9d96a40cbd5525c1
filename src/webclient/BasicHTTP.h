#pragma once

#include <QObject>

// The plain-HTTP/1.1 client control of the main window. Its requests and the events' arguments come with
// the client itself; until then it raises nothing.
class BasicHTTP : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void Cancelled();
    void HandleRedirection();
    void GotHeaders();
    void FileReceived();
    void ProtocolError();
    void OperationError();
    void ProgressChange();
    void PageReceived();
    void TCPError();
};
