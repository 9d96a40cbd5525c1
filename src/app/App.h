#pragma once

#include <QObject>

#include <memory>

class Menu;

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

private:
    std::unique_ptr<Menu> m_menu;
    static inline App* s_instance = nullptr;
};
