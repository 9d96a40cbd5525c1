#include "settings/CustomPromptWin.h"

#include "state/Globals.h"
#include "chat/ChatGlobals.h"
#include "platform/widgets/Fields.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Keyboard.h"
#include "platform/Text.h"
#include "settings/PreferencesWindow.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

namespace {

const QSize DESIGN_SIZE(300, 180);
const QString CUSTOM = u"Custom"_s;

// The last row named "Custom" (ignoring case), or -1.
int lastCustomRow(const QComboBox* menu)
{
    for (int i = menu->count() - 1; i >= 0; --i)
        if (Text::equals(menu->itemText(i), CUSTOM))
            return i;
    return -1;
}

} // namespace

CustomPromptWin::CustomPromptWin() : Window<CustomPromptWin>(DESIGN_SIZE)
{
    setObjectName(u"CustomPromptWin"_s);
    setWindowTitle(u"Custom Prompt"_s);
    setVisibleWhenCreated(true);
    setCloseButtonOnly();
    setContentMinimumSize(DESIGN_SIZE);
    setContentMaximumSize(DESIGN_SIZE);

    const QFont system = Fonts::font(u"System"_s, 12);
    StaticText1 =
        place(new QLabel(u"Enter a custom initial prompt:"_s, content()), u"StaticText1"_s, {15, 7, 265, 20}, system);

    PromptField = place(new QPlainTextEdit(content()), u"PromptField"_s, {15, 31, 270, 104}, system);
    PromptField->setTabChangesFocus(true);
    PromptField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PromptField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    PushButton1 = place(new QPushButton(u"Save"_s, content()), u"PushButton1"_s, {216, 147, 69, 20}, system);
    PushButton1->setDefault(true);

    PushButton2 = place(new QPushButton(u"Cancel"_s, content()), u"PushButton2"_s, {135, 147, 69, 20}, system);

    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });

    // The settings window is application-modal: only a window that belongs to it can take input while it
    // shows, so this one stands over it as its transient child.
    QWidget& settings = PreferencesWindow::instance();
    settings.winId();
    winId();
    windowHandle()->setTransientParent(settings.windowHandle());
}

void CustomPromptWin::Event_Open() { Ui::SetText(PromptField, Globals::CustomPrompt); }

void CustomPromptWin::PushButton1_Action()
{
    QComboBox* menu = PreferencesWindow::instance().PersonalityMenu;
    const QString prompt = Ui::Text(PromptField);
    if (!prompt.isEmpty()) {
        // One "Custom" row is enough, however often the prompt is saved.
        if (lastCustomRow(menu) < 0)
            menu->addItem(CUSTOM);
        menu->setCurrentIndex(lastCustomRow(menu));
        Globals::UserPersonality = CUSTOM;
        Globals::CustomPrompt = prompt;
    } else {
        menu->setCurrentIndex(0);
        Globals::UserPersonality = u"Default"_s;
        Globals::InitialPrompt = Globals::GetInitialPrompt(u"Default"_s);
        Globals::CustomPrompt.clear();
        if (const int row = lastCustomRow(menu); row >= 0)
            menu->removeItem(row);
    }
    close();
}

void CustomPromptWin::PushButton2_Action() { close(); }

// Return in the prompt makes a new line; elsewhere it pushes Save. Escape pushes Cancel; Ctrl+W (held right
// now) closes the window.
bool CustomPromptWin::Event_KeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_W) {
        if (Keyboard::Now() & Qt::ControlModifier)
            close();
        return false;
    }
    return Keyboard::PushDialogButton(event, PushButton1, PushButton2);
}
