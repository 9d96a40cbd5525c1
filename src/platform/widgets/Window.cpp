/*
 * Builds on QMainWindow. A central content widget has the form's design size, and sizes given for
 * the content area become window sizes by adding the menu bar's height. The content widget's
 * resize events go to m_form.apply. One shared installer adds a menu bar to each window at most
 * once, and then the stored content limits are applied again. showEvent places a newly opened
 * window on its screen using the WindowPlacement helpers. closeEvent and
 * WindowRegistry::destroyAll both call forget() before the window goes. The registry holds
 * QPointers, so a destroyed window reads as null rather than as a dangling entry.
 */
#include "platform/widgets/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace {
// All windows share one installer. While it is empty, installMenuBar does nothing.
OrvaneWindow::MenuBarInstaller& menuBarInstaller()
{
    static OrvaneWindow::MenuBarInstaller installer;
    return installer;
}
// Holding QPointers means an entry becomes null once its window is destroyed, and all() and
// destroyAll skip such entries.
QList<QPointer<OrvaneWindow>>& registry()
{
    static QList<QPointer<OrvaneWindow>> windows;
    return windows;
}
} // namespace

OrvaneWindow::OrvaneWindow(QSize designSize) : m_content(new QWidget(this)), m_form(designSize)
{
    setCentralWidget(m_content);
    m_content->installEventFilter(this);
    m_content->resize(designSize);
    setContentSize(designSize);
}

// forget runs here too, but it does nothing when closeEvent already ran it.
OrvaneWindow::~OrvaneWindow()
{
    forget();
    WindowRegistry::remove(this);
}

void OrvaneWindow::setHasBackColor(bool on)
{
    m_hasBackColor = on;
    applyBackground();
}

void OrvaneWindow::setBackColor(const QColor& colour)
{
    m_backColor = colour;
    applyBackground();
}

QColor OrvaneWindow::standardWindowFill() { return QApplication::palette().color(QPalette::Window); }

// Only the Window role is set, so the controls keep their own text colours.
void OrvaneWindow::applyBackground()
{
    QPalette palette = m_content->palette();
    // With the back colour off, the content returns to the application's window colour and stops
    // filling itself.
    palette.setColor(QPalette::Window, m_hasBackColor ? m_backColor : standardWindowFill());
    m_content->setPalette(palette);
    m_content->setAutoFillBackground(m_hasBackColor);
}

void OrvaneWindow::giveFont(QWidget* control, const QFont& font)
{
    // The first font given becomes the form's font and is set on the content so children inherit
    // it. Controls that asked earlier to keep the standard font now get the application font,
    // unless they have a font of their own.
    if (!m_formFont) {
        m_formFont = font;
        m_content->setFont(font);
        for (const QPointer<QWidget>& earlier : std::exchange(m_standardFont, {}))
            if (earlier && !earlier->testAttribute(Qt::WA_SetFont))
                earlier->setFont(QApplication::font());
    }
    // Inherited only where nothing between the control and the content area has a font of its own.
    QWidget* above = control->parentWidget();
    // Climbs until it reaches an ancestor with its own font or the content. For a control inside a
    // group box that has its own font, the climb stops at the group box, so the control gets the
    // font set directly.
    while (above && above != m_content && !above->testAttribute(Qt::WA_SetFont))
        above = above->parentWidget();
    if (above != m_content || !(font == *m_formFont))
        control->setFont(font);
}

void OrvaneWindow::keepStandardFont(QWidget* control)
{
    // Before any form font exists, the control is only remembered. Afterwards it needs a font only
    // when the form's font differs from the application's.
    if (!m_formFont)
        m_standardFont.emplace_back(control);
    else if (!(*m_formFont == QApplication::font()))
        control->setFont(QApplication::font());
}

int OrvaneWindow::menuBarHeight() const { return menuWidget() ? menuWidget()->sizeHint().height() : 0; }

// With a menu bar whose hint is 22 pixels high, content of 400×300 gives a window of 400×322.
void OrvaneWindow::setContentSize(QSize size) { resize(size.width(), size.height() + menuBarHeight()); }

QSize OrvaneWindow::contentSize() const { return m_content->size(); }

void OrvaneWindow::setContentMinimumSize(QSize size)
{
    m_contentMinimum = size;
    setMinimumSize(size.width(), size.height() + menuBarHeight());
}

void OrvaneWindow::setContentMaximumSize(QSize size)
{
    m_contentMaximum = size;
    // The sum is clamped so that a maximum already at QWIDGETSIZE_MAX plus the bar's height stays
    // within Qt's limit.
    setMaximumSize(std::min(size.width(), QWIDGETSIZE_MAX), std::min(size.height() + menuBarHeight(), QWIDGETSIZE_MAX));
}

void OrvaneWindow::setCloseButtonOnly()
{
    // Changing window flags hides a visible window, so this belongs before the window is shown.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

void OrvaneWindow::ShowModal()
{
    // Modality takes effect when the window is shown, so it is set before ShowInFront.
    setWindowModality(Qt::ApplicationModal);
    ShowInFront();
}

void OrvaneWindow::ShowInFront()
{
    show();
    raise();
    activateWindow();
}

bool OrvaneWindow::Event_KeyDown(QKeyEvent*) { return false; }

void OrvaneWindow::addMenuHandler(const QString& item, MenuHandler handler)
{
    m_menuHandlers.insert(item, std::move(handler));
}

bool OrvaneWindow::hasMenuHandler(const QString& item) const { return m_menuHandlers.contains(item); }

bool OrvaneWindow::runMenuHandler(const QString& item)
{
    const auto it = m_menuHandlers.constFind(item);
    // False both when no handler is registered and when the handler itself returns false.
    return it != m_menuHandlers.constEnd() && (*it)();
}

void OrvaneWindow::setMenuBarInstaller(MenuBarInstaller installer) { menuBarInstaller() = std::move(installer); }

void OrvaneWindow::installMenuBar()
{
    // The flag is set before the installer runs, so a nested call returns at once. The content
    // size is captured first so that adding the bar does not shrink the content.
    if (m_menuBarInstalled || !menuBarInstaller())
        return;
    m_menuBarInstalled = true;
    const QSize size = m_content->size();
    menuBarInstaller()(*this);
    if (!menuWidget())
        return;
    // Sizes set before the bar existed were meant for the content area.
    if (m_contentMinimum.isValid())
        setContentMinimumSize(m_contentMinimum);
    if (m_contentMaximum.isValid())
        setContentMaximumSize(m_contentMaximum);
    setContentSize(size);
}

namespace {

// Waits for the window's first paint, then leaves `then` for the loop's next turn and goes.
class FirstPaint : public QObject {
public:
    // Parented to the window, so the watcher is deleted with the window if no paint ever arrives.
    FirstPaint(QWidget* window, std::function<void()> then) : QObject(window), m_then(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // m_done makes the callback run once, even if another paint reaches the filter before
        // deleteLater takes effect.
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            watched->removeEventFilter(this);
            // With the window as context, the callback is dropped if the window is destroyed
            // before the timer fires.
            QTimer::singleShot(0, parent(), std::move(m_then));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_then;
    bool m_done{false};
};

} // namespace

// Each call adds its own watcher, which fires on the next paint after the call, not only the very
// first.
void OrvaneWindow::whenShownAndIdle(std::function<void()> then) { new FirstPaint(this, std::move(then)); }

void OrvaneWindow::forget()
{
    // The hook is cleared before it runs, so a second forget, as in the destructor after a close,
    // does nothing.
    if (auto f = std::exchange(m_forget, {}))
        f();
}

void OrvaneWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return; // shown again by the system (restored), not opened
    // The window to centre over is whichever window was active when this one opened, unless that
    // is this window itself.
    QWidget* parentWindow = m_placement == Placement::CentredOverParent ? QApplication::activeWindow() : nullptr;
    if (parentWindow == this)
        parentWindow = nullptr;
    const QScreen* where = parentWindow ? parentWindow->screen() : screen();
    if (!where)
        where = QGuiApplication::primaryScreen();
    // With no screen at all, the window stays where it is.
    if (!where)
        return;
    const QRect area = where->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint to = frame.topLeft();
    switch (m_placement) {
    case Placement::AsIs:
        // Only a window the program moved itself; the system keeps its own on the screen.
        if (testAttribute(Qt::WA_Moved))
            to = WindowPlacement::keptOnScreen(frame, area);
        break;
    case Placement::CentredOnScreen:
        to = WindowPlacement::centred(frame, area, area);
        break;
    case Placement::CentredOverParent:
        to = WindowPlacement::centred(frame, parentWindow ? parentWindow->frameGeometry() : area, area);
        break;
    }
    // A window already in its place is left alone (a move would round-trip through the frame's margins).
    if (to != frame.topLeft())
        move(to);
}

void OrvaneWindow::closeEvent(QCloseEvent* event)
{
    Event_Close();
    event->accept();
    // Closing ends the instance: the next naming creates a fresh one from the form.
    forget();
    // The window is destroyed after this event returns, and its destructor then removes it from
    // the registry.
    deleteLater();
}

void OrvaneWindow::keyPressEvent(QKeyEvent* event)
{
    if (!Event_KeyDown(event))
        QMainWindow::keyPressEvent(event);
}

bool OrvaneWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        m_form.apply(m_content->size());
    return QMainWindow::eventFilter(watched, event);
}

namespace WindowPlacement {

QPoint keptOnScreen(QRect frame, QRect screen)
{
    QPoint at = frame.topLeft();
    // With a screen 1920 wide and a frame 400 wide at x = 1700, x becomes min(1700, 1520) = 1520;
    // the max with the left edge wins only when the frame is wider than the screen.
    at.setX(std::max(std::min(at.x(), screen.right() + 1 - frame.width()), screen.left()));
    at.setY(std::max(std::min(at.y(), screen.bottom() + 1 - frame.height()), screen.top()));
    return at;
}

QPoint centred(QRect frame, QRect over, QRect screen)
{
    // Over a parent at (100,100) sized 800×600, a 400×300 frame is centred at (300,250) before
    // being kept on the screen.
    frame.moveCenter(over.center());
    return keptOnScreen(frame, screen);
}

} // namespace WindowPlacement

namespace WindowRegistry {

void add(OrvaneWindow* window) { registry().append(window); }

void remove(OrvaneWindow* window) { registry().removeAll(window); }

QList<OrvaneWindow*> all()
{
    QList<OrvaneWindow*> result;
    for (const auto& w : registry())
        if (w)
            result.append(w);
    return result;
}

void destroyAll()
{
    // The list is copied and cleared first, so remove() calls from the destructors below cannot
    // change the list being walked.
    const auto windows = registry();
    registry().clear();
    for (const auto& w : windows) {
        if (w) {
            w->forget();
            delete w.data();
        }
    }
}

} // namespace WindowRegistry
