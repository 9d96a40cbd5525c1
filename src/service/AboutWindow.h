#pragma once

#include "platform/CoopThread.h"
#include "platform/widgets/Window.h"

#include <chrono>

class EventLabel;
class QFrame;
class QLabel;

// The About window: name, icon and version, the maker's notice and links, two credit lines. Hidden when
// created, shown by the About command. It also carries the thread that fetches the remote token.
class AboutWindow : public Window<AboutWindow> {
    Q_OBJECT
public:
    AboutWindow();

    QLabel* AppTitle{};
    QLabel* AboutVersionLabel{};
    QLabel* AboutText{};
    EventLabel* AboutPublisherLink{};
    QLabel* Copyright{};
    EventLabel* Other{};
    QLabel* AppIconAboutMenu{};
    QFrame* Separator1{};
    EventLabel* TermsOfUseLink{};
    CoopThread* RemoteTokenRequestThread{};

    void Event_Open() override;
    void ApplyCurrentState() override;
    bool Event_KeyDown(QKeyEvent* event) override;
    void HandleLanguage();
    bool AboutPublisherLink_MouseDown();
    bool TermsOfUseLink_MouseDown();
    bool Other_MouseDown();
    void RemoteTokenRequestThread_Run(CoopThread::Done done);

    // Test seam: the token fetch's wait without progress (20 s).
    static void setTokenFetchTimeoutForTests(std::chrono::milliseconds timeout);
};
