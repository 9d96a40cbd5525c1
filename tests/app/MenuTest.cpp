#include "FakeServer.h"
#include "QuietMainWin.h"
#include "OrvaneTest.h"

#include "app/App.h"
#include "DesktopFakes.h"
#include "state/Globals.h"
#include "app/MainWin.h"
#include "app/Menu.h"
#include "conversations/ConversationWindow.h"
#include "conversations/Conversations.h"
#include "conversations/NewConversationDialog.h"
#include "imagegen/ImageGenerateWin.h"
#include "platform/ServiceEndpoints.h"
#include "service/AboutWindow.h"
#include "service/DebugTools.h"
#include "service/ServerMessageWindow.h"
#include "service/UpdateWindow.h"
#include "platform/widgets/Printing.h"
#include "settings/CustomPromptWin.h"
#include "settings/PreferencesWindow.h"
#include "settings/SecretSettings.h"
#include "usage/UsageWin.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

class MenuTest : public OrvaneTest {
protected:
};

// Each menu as "Title: item item ...", with the item names.
QStringList barOf(QMainWindow& window)
{
    QStringList menus;
    auto* bar = qobject_cast<QMenuBar*>(window.menuWidget());
    if (!bar)
        return menus;
    for (QAction* title : bar->actions()) {
        QStringList items;
        for (QAction* item : title->menu()->actions())
            items.append(item->objectName());
        menus.append(title->text() + u": "_s + items.join(u' '));
    }
    return menus;
}

template <class W> OrvaneWindow* make() { return &W::instance(); }

} // namespace

// Every window that carries the bar shows File, Edit and View with the items in order; the items have
// their captions and Ctrl shortcuts.
TEST_F(MenuTest, WindowsWithTheBarShowTheSameMenus)
{
    const QStringList expected{
        u"File: NewChatMenu LoadChat SaveChatMenu UntitledMenu5 PrintMenu UntitledMenu4 CheckUpdatesMenu FileQuit"_s,
        u"Edit: EditUndo UntitledMenu2 EditCut EditCopy EditPaste EditClear UntitledMenu1 PreferencesMenu"_s,
        u"View: ViewConversations ViewDebugTools AboutMenu"_s,
    };
    const std::pair<const char*, OrvaneWindow* (*)()> windows[] = {
        {"MainWin", make<MainWin>},
        {"PreferencesWindow", make<PreferencesWindow>},
        {"AboutWindow", make<AboutWindow>},
        {"SecretSettings", make<SecretSettings>},
        {"ImageGenerateWin", make<ImageGenerateWin>},
        {"Conversations", make<Conversations>},
        {"ConversationWindow", make<ConversationWindow>},
        {"DebugTools", make<DebugTools>},
        {"UpdateWindow", make<UpdateWindow>},
    };
    for (const auto& [name, window] : windows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(barOf(*window()), expected);
    }
    EXPECT_EQ(ServerMessageWindow::instance().menuWidget(), nullptr);
    EXPECT_EQ(UsageWin::instance().menuWidget(), nullptr);

    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    const Item items[] = {
        {"NewChatMenu", "New Chat", "Ctrl+N"},
        {"LoadChat", "Load Chat", "Ctrl+O"},
        {"SaveChatMenu", "Save Chat", "Ctrl+S"},
        {"PrintMenu", "Print Conversation", "Ctrl+P"},
        {"CheckUpdatesMenu", "Check For Updates", "Ctrl+U"},
        {"FileQuit", "Quit", "Ctrl+Q"},
        {"EditUndo", "Undo", "Ctrl+Z"},
        {"EditCut", "Cut", "Ctrl+X"},
        {"EditCopy", "Copy", "Ctrl+C"},
        {"EditPaste", "Paste", "Ctrl+V"},
        {"EditClear", "Clear", ""},
        {"PreferencesMenu", "Orvane Settings", ""},
        {"ViewConversations", "View Conversations", "Ctrl+M"},
        {"ViewDebugTools", "Debug Tools", ""},
        {"AboutMenu", "About Orvane", ""},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.name);
        QAction* action = Menu::instance().item(QString::fromLatin1(item.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromLatin1(item.caption));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(item.shortcut)));
    }
    // The "-" items are lines with no caption of their own (a style would show one as a heading).
    for (const char* name : {"UntitledMenu5", "UntitledMenu4", "UntitledMenu2", "UntitledMenu1"}) {
        SCOPED_TRACE(name);
        QAction* separator = Menu::instance().item(QString::fromLatin1(name));
        ASSERT_NE(separator, nullptr);
        EXPECT_TRUE(separator->isSeparator());
        EXPECT_EQ(separator->text(), QString());
    }
}

// A command reaches the front window's handler only: Print only from the main window, and nothing from a
// window that carries no commands.
TEST_F(MenuTest, CommandsGoToTheFrontWindowsHandler)
{
    FileDialogAnswers dialogs;
    int pageSetups = 0;
    Printing::setPageSetup([&pageSetups] {
        ++pageSetups;
        return std::optional<QString>();
    });
    // What a command did, as far as these rows can tell: a dialog asked, a window shown.
    const auto happened = [&] {
        QStringList seen;
        for (const auto& request : std::exchange(dialogs.asked, {}))
            seen.append(request.kind == FileDialogs::Request::Save ? u"save dialog"_s : u"open dialog"_s);
        if (std::exchange(pageSetups, 0) > 0)
            seen.append(u"page setup"_s);
        for (OrvaneWindow* window :
             std::initializer_list<OrvaneWindow*>{NewConversationDialog::existing(), Conversations::existing()}) {
            if (window && window->isVisible()) {
                seen.append(window->objectName());
                window->hide();
            }
        }
        return seen;
    };
    struct Case {
        const char* item;
        OrvaneWindow* (*front)();
        QStringList seen;
        QStringList messages;
    };
    const Case cases[] = {
        {"PrintMenu", make<MainWin>, {u"page setup"_s}, {u"Print cancelled."_s}},
        {"PrintMenu", make<ConversationWindow>, {}, {}},
        {"NewChatMenu", make<UsageWin>, {}, {}},
        {"NewChatMenu", make<UpdateWindow>, {}, {}},
        {"NewChatMenu", make<MainWin>, {u"NewConversationDialog"_s}, {}},
        {"SaveChatMenu", make<Conversations>, {u"save dialog"_s}, {}},
        {"LoadChat", make<AboutWindow>, {u"open dialog"_s}, {}},
        {"NewChatMenu", make<DebugTools>, {u"NewConversationDialog"_s}, {}},
        {"ViewConversations", make<ServerMessageWindow>, {u"Conversations"_s}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        OrvaneWindow* front = c.front();
        SCOPED_TRACE(qPrintable(front->objectName()));
        happened();
        Menu::Dispatch(QString::fromLatin1(c.item), front);
        EXPECT_EQ(happened(), c.seen);
        EXPECT_EQ(takeMessages(), c.messages);
    }
}

// Every window with the bar answers the eight shared commands, each with the same steps; Print and Paste
// belong to the main window alone, and the windows without the bar answer nothing.
TEST_F(MenuTest, WindowsAnswerTheSharedCommands)
{
    const QStringList shared{u"AboutMenu"_s,       u"NewChatMenu"_s,      u"LoadChat"_s,          u"SaveChatMenu"_s,
                             u"PreferencesMenu"_s, u"CheckUpdatesMenu"_s, u"ViewConversations"_s, u"ViewDebugTools"_s};
    const struct {
        const char* name;
        OrvaneWindow* (*window)();
        bool answers;
    } windows[] = {
        {"PreferencesWindow", make<PreferencesWindow>, true},
        {"SecretSettings", make<SecretSettings>, true},
        {"ImageGenerateWin", make<ImageGenerateWin>, true},
        {"Conversations", make<Conversations>, true},
        {"ConversationWindow", make<ConversationWindow>, true},
        {"NewConversationDialog", make<NewConversationDialog>, false},
        {"UsageWin", make<UsageWin>, false},
        {"CustomPromptWin", make<CustomPromptWin>, false},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        OrvaneWindow* window = w.window();
        for (const QString& item : shared)
            EXPECT_EQ(window->hasMenuHandler(item), w.answers) << item.toStdString();
        EXPECT_FALSE(window->hasMenuHandler(u"PrintMenu"_s));
        EXPECT_FALSE(window->hasMenuHandler(u"EditPaste"_s));
    }
}

// Settings does nothing until the start-up step has filled the window; then it prepares the window (once
// the main window has read the settings) and shows it modally.
TEST_F(MenuTest, SettingsWaitsForTheStartupStep)
{
    MainWin& w = quietMainWin();
    Globals::AppValidationDone = false;
    Menu::Dispatch(u"PreferencesMenu"_s, &w);
    EXPECT_FALSE(PreferencesWindow::instance().isVisible());

    Globals::AppValidationDone = true;
    Globals::CurrentTheme = u"Dark"_s;
    Menu::Dispatch(u"PreferencesMenu"_s, &w);
    EXPECT_TRUE(PreferencesWindow::instance().isVisible());
    EXPECT_EQ(PreferencesWindow::instance().windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(PreferencesWindow::instance().ThemeDropDown->currentText(), u"Dark"_s);
}

// Debug Tools starts the token fetch and shows the window, also when it is already open.
TEST_F(MenuTest, DebugToolsFetchesTheTokenAndShowsTheWindow)
{
    FakeServer fake;
    const QString base = fake.url(u""_s, false);
    ServiceEndpoints::ScopedOverride endpoints(ServiceEndpoints::forHosts(base, base));
    MainWin& w = quietMainWin();
    for (int i = 1; i <= 2; ++i) {
        Menu::Dispatch(u"ViewDebugTools"_s, &w);
        EXPECT_TRUE(DebugTools::instance().isVisible());
        EXPECT_TRUE(Globals::DebugWindowOpen);
        ASSERT_TRUE(fake.waitForRequests(i));
        EXPECT_EQ(fake.requests().back().path, ServicePaths::RemoteTokenFile);
        EXPECT_TRUE(waitUntil([&] { return !AboutWindow::instance().RemoteTokenRequestThread->IsRunning(); }));
    }
}

// Paste in the main window is noticed before the text arrives, by the menu and by Ctrl+V alike: the
// prompt's text-change step finds the flag, applies the charset's font and clears it.
TEST_F(MenuTest, PasteSetsTheFlagByMenuAndByKey)
{
    MainWin& w = quietMainWin();
    w.ChatPromptInput->setFocus();
    QGuiApplication::clipboard()->setText(u"pasted"_s);
    Globals::UserCharset = u"Japanese"_s;
    const QFont plain = w.ChatPromptInput->font();

    Menu::Dispatch(u"EditPaste"_s, &w);
    EXPECT_EQ(w.ChatPromptInput->toPlainText(), u"pasted"_s);
    EXPECT_NE(w.ChatPromptInput->font().family(), plain.family());
    EXPECT_FALSE(Globals::ChatPromptInputPastePending);

    w.ChatPromptInput->clear();
    w.ChatPromptInput->setFont(plain);
    QTest::keyClick(w.ChatPromptInput, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.ChatPromptInput->toPlainText(), u"pasted"_s);
    EXPECT_NE(w.ChatPromptInput->font().family(), plain.family());
    EXPECT_FALSE(Globals::ChatPromptInputPastePending);
}

// The command items are enabled whenever a menu opens, whatever window is in front.
TEST_F(MenuTest, CommandItemsAreEnabledWhenAMenuOpens)
{
    Conversations& front = Conversations::instance();
    QAction* print = Menu::instance().item(u"PrintMenu"_s);
    print->setEnabled(false);
    auto* file = front.findChild<QMenu*>(u"UntitledMenu3"_s);
    ASSERT_NE(file, nullptr);
    emit file->aboutToShow();
    EXPECT_TRUE(print->isEnabled());
}
