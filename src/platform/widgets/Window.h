#pragma once

#include "platform/widgets/NotInCores.h"

#include "platform/widgets/AnchoredForm.h"

#include <QColor>
#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QKeyEvent;

// The base of every window: a content area of the form's design size (frames are content coordinates;
// the menu bar sits above it on Linux), the anchored form, the menu handlers and the window events.
class OrvaneWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit OrvaneWindow(QSize designSize);
    ~OrvaneWindow() override;

    QWidget* content() const { return m_content; }
    AnchoredForm& form() { return m_form; }

    // A control of the form: named, given its font (when it has one of its own) and added at its design
    // frame (content coordinates).
    template <class T>
    T* place(T* control, const QString& name, QRect frame, const QFont& font,
             Anchors anchors = Anchor::Left | Anchor::Top)
    {
        giveFont(control, font);
        return add(control, name, frame, anchors);
    }
    template <class T>
    T* place(T* control, const QString& name, QRect frame, Anchors anchors = Anchor::Left | Anchor::Top)
    {
        keepStandardFont(control);
        return add(control, name, frame, anchors);
    }

    // Sizes apply to the content area.
    void setContentSize(QSize size);
    QSize contentSize() const;
    void setContentMinimumSize(QSize size);
    void setContentMaximumSize(QSize size);

    // Application-modal, shown, returns at once.
    void ShowModal();
    // Shown, raised and activated: a window already open comes to the front; no second one opens.
    void ShowInFront();
    // A close box only: no minimise or maximise buttons (window managers may ignore this).
    void setCloseButtonOnly();

    // Where the window goes each time it is shown: where it is (or the system puts it), centred on the screen,
    // or centred over the window it is opened from. Whatever the rule, a window placed by the program is
    // kept on the screen.
    enum class Placement { AsIs, CentredOnScreen, CentredOverParent };
    void setPlacement(Placement placement) { m_placement = placement; }

    // The window's own background: with the has-back-colour flag on, the content area is filled with the back
    // colour; with it off, the platform's standard window fill shows and the back colour is only kept.
    bool hasBackColor() const { return m_hasBackColor; }
    void setHasBackColor(bool on);
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& colour);
    static QColor standardWindowFill();

    virtual void Event_Open() {}
    // Run once the open step is done: the window takes what the program's state says it shows (its theme,
    // fonts and fields). The procedures that change that state reach only windows that exist.
    virtual void ApplyCurrentState() {}
    virtual void Event_Close() {}
    // True when the key was handled.
    virtual bool Event_KeyDown(QKeyEvent* event);
    virtual void AddMenuHandlers() {}

    // Whether naming the window shows it once its open step has run.
    bool visibleWhenCreated() const { return m_visibleWhenCreated; }
    void setVisibleWhenCreated(bool visible) { m_visibleWhenCreated = visible; }

    // Menu commands: the handler bound to an item name, if this window has one.
    using MenuHandler = std::function<bool()>;
    void addMenuHandler(const QString& item, MenuHandler handler);
    bool hasMenuHandler(const QString& item) const;
    // Runs the handler; false when there is none (or it returned false, as every handler does).
    bool runMenuHandler(const QString& item);

    // The shared menu bar, and the shared menu commands, are installed by the application through this hook.
    bool carriesMenuBar() const { return m_carriesMenuBar; }
    void setCarriesMenuBar(bool carries) { m_carriesMenuBar = carries; }
    bool answersSharedCommands() const { return m_answersSharedCommands; }
    void setAnswersSharedCommands(bool answers) { m_answersSharedCommands = answers; }
    using MenuBarInstaller = std::function<void(OrvaneWindow&)>;
    static void setMenuBarInstaller(MenuBarInstaller installer);
    void installMenuBar();

    // Runs `then` once, on a turn of the event loop after the window was first painted: work that can wait
    // until the window is on the screen.
    void whenShownAndIdle(std::function<void()> then);

    // Set by the accessor: called once when the window closes, so the next naming builds a fresh one.
    void setForget(std::function<void()> forget) { m_forget = std::move(forget); }
    void forget();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class T> T* add(T* control, const QString& name, QRect frame, Anchors anchors)
    {
        control->setObjectName(name);
        m_form.add(control, frame, anchors);
        return control;
    }
    // The form's first font becomes the content area's: the controls that share it inherit it, so a form sets
    // its font once rather than control by control. The others get their own.
    void giveFont(QWidget* control, const QFont& font);
    // A control without a font of its own keeps the application's, whatever font the form has.
    void keepStandardFont(QWidget* control);

    int menuBarHeight() const;
    void applyBackground();

    QWidget* m_content;
    AnchoredForm m_form;
    QSize m_contentMinimum;
    QSize m_contentMaximum;
    std::optional<QFont> m_formFont;
    std::vector<QPointer<QWidget>> m_standardFont; // placed before the form had its font
    QColor m_backColor{0, 0, 0};
    bool m_hasBackColor{false};
    QHash<QString, MenuHandler> m_menuHandlers;
    std::function<void()> m_forget;
    bool m_visibleWhenCreated{false};
    bool m_carriesMenuBar{false};
    bool m_answersSharedCommands{false};
    bool m_menuBarInstalled{false};
    Placement m_placement{Placement::AsIs};
};

namespace WindowPlacement {
// The top-left corner for a window frame by the rule: centred on `over` (the parent's frame, or the screen's
// area), then moved just enough to lie within `screen`; a frame larger than the screen keeps its top-left
// corner (and so its title bar) on it.
QPoint centred(QRect frame, QRect over, QRect screen);
// Only moved onto `screen`.
QPoint keptOnScreen(QRect frame, QRect screen);
} // namespace WindowPlacement

// Every live window, so tests can start each case with none.
namespace WindowRegistry {
void add(OrvaneWindow* window);
void remove(OrvaneWindow* window);
QList<OrvaneWindow*> all();
// Forgets and deletes every window (test use).
void destroyAll();
} // namespace WindowRegistry

// "Naming a window creates it": W::instance() builds the form, registers the window, runs its open step
// and shows it when its layout is visible. While the open step runs, instance() returns that same window.
template <class W> class Window : public OrvaneWindow {
public:
    using OrvaneWindow::OrvaneWindow;

    static W& instance()
    {
        if (s_instance)
            return *s_instance;
        auto* w = new W;
        s_instance = w;
        w->setForget([w] {
            if (s_instance == w)
                s_instance = nullptr;
        });
        WindowRegistry::add(w);
        w->AddMenuHandlers();
        w->installMenuBar();
        w->Event_Open();
        if (s_instance == w)
            w->ApplyCurrentState();
        if (s_instance == w && w->visibleWhenCreated())
            w->show();
        return *w;
    }

    // The window if it exists, without creating it.
    static W* existing() { return s_instance; }

private:
    static inline W* s_instance = nullptr;
};
