#include "platform/CoopThread.h"

#include <QPointer>
#include <QTimer>

void CoopThread::Run()
{
    if (m_running)
        return;
    m_running = true;
    // The next loop turn, so the starter finishes first.
    QTimer::singleShot(0, this, [this] {
        QPointer<CoopThread> self(this);
        auto done = [self] {
            if (self)
                self->m_running = false;
        };
        if (m_body)
            m_body(done);
        else
            done();
    });
}
