#pragma once

#include <QObject>
#include <QString>

// The plain-HTTP/1.1 client control of the main window. Its requests and the events' arguments come with
// the client itself; until then it raises nothing.
class BasicHTTP : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts the image download from `address`.
    void Get(const QString& address);
    // A download is running.
    bool isBusy() const { return false; }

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
