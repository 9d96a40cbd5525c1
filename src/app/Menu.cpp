/*
 * Builds the application menu from one static table: each entry becomes a single QAction owned by
 * the menu object and kept both by name and in table order. A window that carries its own bar gets
 * a new QMenuBar holding those shared actions, and any other window gets the actions added
 * directly so their shortcuts still work there. A triggered action calls Dispatch with its name,
 * which first offers it to the given or active window's handler, then falls back to quitting or to
 * the focused field's editing commands.
 */
#include "app/Menu.h"

#include "app/App.h"
#include "app/MainGlobals.h"
#include "platform/widgets/Window.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

// The standard editing commands of the focused text field.
void editCommand(const QString& name, QWidget* focus)
{
    // A line edit is handled here and returns either way; Clear acts only on a selection, because
    // del with nothing selected would remove the character after the cursor.
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (name == QLatin1String("EditUndo"))
            line->undo();
        else if (name == QLatin1String("EditCut"))
            line->cut();
        else if (name == QLatin1String("EditCopy"))
            line->copy();
        else if (name == QLatin1String("EditPaste"))
            line->paste();
        else if (name == QLatin1String("EditClear") && line->hasSelectedText())
            line->del();
        return;
    }
    // A generic lambda serves both multi-line field types, which share these member names without
    // a common base that declares them.
    auto editOn = [&name](auto* field) {
        if (name == QLatin1String("EditUndo"))
            field->undo();
        else if (name == QLatin1String("EditCut"))
            field->cut();
        else if (name == QLatin1String("EditCopy"))
            field->copy();
        else if (name == QLatin1String("EditPaste"))
            field->paste();
        else if (name == QLatin1String("EditClear") && !field->isReadOnly()) {
            // Clear skips read-only fields and removes only the selection, so with nothing
            // selected the text stays as it is.
            QTextCursor cursor = field->textCursor();
            cursor.removeSelectedText();
            field->setTextCursor(cursor);
        }
    };
    // Any other focused widget, or none, leaves the command unhandled.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        editOn(plain);
    else if (auto* rich = qobject_cast<QTextEdit*>(focus))
        editOn(rich);
}

} // namespace

// Built once on the first call and shared afterwards; a caption of "-" marks a separator and an
// empty shortcut means none.
const std::vector<Menu::Title>& Menu::layout()
{
    static const std::vector<Title> bar{
        {"UntitledMenu3",
         "File",
         {{"NewChatMenu", "New Chat", "Ctrl+N"},
          {"LoadChat", "Load Chat", "Ctrl+O"},
          {"SaveChatMenu", "Save Chat", "Ctrl+S"},
          {"UntitledMenu5", "-", ""},
          {"PrintMenu", "Print Conversation", "Ctrl+P"},
          {"UntitledMenu4", "-", ""},
          {"CheckUpdatesMenu", "Check For Updates", "Ctrl+U"},
          {"FileQuit", "Quit", "Ctrl+Q"}}},
        {"UntitledMenu0",
         "Edit",
         {{"EditUndo", "Undo", "Ctrl+Z"},
          {"UntitledMenu2", "-", ""},
          {"EditCut", "Cut", "Ctrl+X"},
          {"EditCopy", "Copy", "Ctrl+C"},
          {"EditPaste", "Paste", "Ctrl+V"},
          {"EditClear", "Clear", ""},
          {"UntitledMenu1", "-", ""},
          {"PreferencesMenu", "Orvane Settings", ""}}},
        // Linux has no application menu: About stays last in View.
        {"ViewMenu",
         "View",
         {{"ViewConversations", "View Conversations", "Ctrl+M"},
          {"ViewDebugTools", "Debug Tools", ""},
          {"AboutMenu", "About Orvane", ""}}},
    };
    return bar;
}

Menu::Menu()
{
    for (const Title& title : layout()) {
        for (const Item& entry : title.items) {
            const QString name = QString::fromLatin1(entry.name);
            auto* action = new QAction(this);
            action->setObjectName(name);
            // Separators get no trigger connection, so they never dispatch.
            if (qstrcmp(entry.caption, "-") == 0) {
                // A line only: styles draw a separator's text as a section heading, so it gets none.
                action->setSeparator(true);
            } else {
                action->setText(QString::fromLatin1(entry.caption));
                if (*entry.shortcut)
                    action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
                // The name is captured by value, so each action dispatches its own name, with no
                // front window given.
                connect(action, &QAction::triggered, this, [name] { Dispatch(name); });
            }
            // NoRole keeps Qt's text-based role guessing from moving any other item; only About
            // and Quit take a platform role.
            if (name == QLatin1String("AboutMenu"))
                action->setMenuRole(QAction::AboutRole);
            else if (name == QLatin1String("FileQuit"))
                action->setMenuRole(QAction::QuitRole);
            else
                action->setMenuRole(QAction::NoRole);
            // Names must be unique: a repeated name would replace the earlier action in the map
            // while both stay in the ordered list.
            m_items.insert(name, action);
            m_ordered.push_back(action);
        }
    }
}

Menu::~Menu() = default;

Menu& Menu::instance() { return App::instance().menu(); }

// Returns null for a name not in the table.
QAction* Menu::item(const QString& name) const { return m_items.value(name); }

void Menu::installOn(OrvaneWindow& window)
{
    if (!window.carriesMenuBar()) {
        // No bar of its own: the commands still answer their shortcuts in this window.
        for (QAction* action : m_ordered)
            if (!action->isSeparator())
                window.addAction(action);
        return;
    }
    // Each window gets its own bar, but all bars hold the same QAction objects, so a change to an
    // action shows in every window.
    auto* bar = new QMenuBar(&window);
    bar->setObjectName(u"MenuBar"_s);
    for (const Title& title : layout()) {
        QMenu* menu = bar->addMenu(QString::fromLatin1(title.caption));
        menu->setObjectName(QString::fromLatin1(title.name));
        for (const Item& entry : title.items)
            menu->addAction(m_items.value(QString::fromLatin1(entry.name)));
    }
    window.setMenuBar(bar);
}

void Menu::Dispatch(const QString& name, OrvaneWindow* front)
{
    // QPointer keeps the fallback from using a window that its own handler destroyed.
    QPointer<OrvaneWindow> window = front ? front : qobject_cast<OrvaneWindow*>(QApplication::activeWindow());
    // A handler returning true ends the dispatch; otherwise the default handling below follows.
    if (window && window->runMenuHandler(name))
        return;
    // Only Quit and the Edit commands have defaults; any other unhandled name does nothing, and
    // edits go to the window's focused widget or, without a window, the application's.
    if (name == QLatin1String("FileQuit"))
        Globals::QuitProgram();
    else if (name.startsWith(QLatin1String("Edit")))
        editCommand(name, window ? window->focusWidget() : QApplication::focusWidget());
}
