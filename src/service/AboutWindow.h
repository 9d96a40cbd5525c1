#pragma once

#include "platform/CoopThread.h"
#include "platform/Window.h"

class QLabel;

// The About window: hidden when created, shown by the About command.
class AboutWindow : public Window<AboutWindow> {
    Q_OBJECT
public:
    AboutWindow();

    QLabel* AppIconAboutMenu{};
    QLabel* AppTitle{};
    QLabel* AboutVersionLabel{};
    CoopThread* RemoteTokenRequestThread{};

    void Event_Open() override;
    void RemoteTokenRequestThread_Run(CoopThread::Done done);
};
