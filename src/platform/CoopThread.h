#pragma once

#include <QObject>

#include <functional>

// A cooperative thread: its body runs on the GUI thread at the next loop turn. A body that waits for a
// request calls `done` from the request's continuation. A second start while running is ignored.
class CoopThread : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;
    using Body = std::function<void(Done done)>;

    explicit CoopThread(QObject* parent, Body body = {}) : QObject(parent), m_body(std::move(body)) {}

    void setBody(Body body) { m_body = std::move(body); }
    void Run();
    bool IsRunning() const { return m_running; }

private:
    Body m_body;
    bool m_running{false};
};
