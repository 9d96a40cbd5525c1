#pragma once

#include <QObject>

#include <memory>

class Menu;
class QuitSignals;
class QTimer;

// The application object: one instance, created by the entry (and by the test main) after QApplication.
class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;

    // The registered application object.
    static App& instance();

    // Set at the end of the main window's first open step; never cleared.
    bool AppInitialised{false};

    // The application's open step: runs once, before any timer, thread or user event.
    void Event_Open();
    // Runs whenever a menu is about to show.
    void Event_EnableMenuItems();

    Menu& menu() { return *m_menu; }

    // While on, SIGTERM, SIGHUP and SIGINT end the program as Quit does: the writes behind the window are
    // finished first. The program's entry turns it on; test binaries keep the default handlers.
    void quitOnSignals(bool on);

    // While on, files whose last write failed (a full disk) are written again every minute, so they are right
    // soon after room is made even when nothing else is written. The program's entry turns it on; tests drive
    // the retries themselves.
    void retryFailedWrites(bool on);

private:
    std::unique_ptr<Menu> m_menu;
    std::unique_ptr<QuitSignals> m_quitSignals;
    std::unique_ptr<QTimer> m_retryTimer;
    static inline App* s_instance = nullptr;
};
