#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT into a call on the event loop, so that a program ended by the session, a
// closed terminal or Ctrl+C can still finish what it must do before it ends. The handler itself only writes
// a byte to a socket; everything else happens on the loop. One instance at a time; the handlers there were
// before come back when it is destroyed.
class QuitSignals : public QObject {
public:
    explicit QuitSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~QuitSignals() override;

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    void drain();

    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier{nullptr};
};
