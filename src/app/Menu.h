#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <vector>

class OrvaneWindow;
class QAction;
class QMenuBar;

// The one menu bar: File, Edit and View. The items are shared QActions; each window that carries the bar
// gets its own QMenuBar built from them. A command goes to the front window's handler, then to the
// default (edit commands on the focused field, Quit).
class Menu : public QObject {
    Q_OBJECT
public:
    struct Item {
        const char* name;
        const char* caption;  // "-" is a separator
        const char* shortcut; // "" for none
    };
    struct Title {
        const char* name;
        const char* caption;
        std::vector<Item> items;
    };
    // The bar, in order.
    static const std::vector<Title>& layout();

    Menu();
    ~Menu() override;

    // The menu bar's single instance (owned by the application object).
    static Menu& instance();

    // The shared action of an item, by its name.
    QAction* item(const QString& name) const;

    // Gives the window its own bar when it carries one; otherwise the shortcuts alone.
    void installOn(OrvaneWindow& window);

    // Runs a command: the front window's handler, then the default. `front` defaults to the active window.
    static void Dispatch(const QString& name, OrvaneWindow* front = nullptr);

private:
    QHash<QString, QAction*> m_items;
    std::vector<QAction*> m_ordered;
};
