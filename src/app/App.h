#pragma once

#include <QObject>

#include <memory>

class Menu;
class QuitSignals;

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

private:
    std::unique_ptr<Menu> m_menu;
    std::unique_ptr<QuitSignals> m_quitSignals;
    static inline App* s_instance = nullptr;
};
