#include "settings/PreferencesWindow.h"

#include "app/Globals.h"
#include "app/MenuCommands.h"
#include "platform/Keyboard.h"
#include "settings/SettingsGlobals.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

PreferencesWindow::PreferencesWindow() : Window<PreferencesWindow>({288, 320})
{
    setObjectName(u"PreferencesWindow"_s);
    setWindowTitle(u"Settings"_s);
    setCarriesMenuBar(true);
    setCloseButtonOnly();
    setContentMinimumSize({288, 320});
    setContentMaximumSize({288, 320});

    PersonalityMenu = new QComboBox(content());
    PersonalityMenu->setObjectName(u"PersonalityMenu"_s);
    form().add(PersonalityMenu, {20, 54, 155, 20});
    aiModelInput = new QComboBox(content());
    aiModelInput->setObjectName(u"aiModelInput"_s);
    form().add(aiModelInput, {20, 144, 155, 20});
    TokensValue = new QLineEdit(content());
    TokensValue->setObjectName(u"TokensValue"_s);
    form().add(TokensValue, {20, 84, 80, 20});
    ContextTokensValue = new QLineEdit(content());
    ContextTokensValue->setObjectName(u"ContextTokensValue"_s);
    form().add(ContextTokensValue, {20, 114, 80, 20});
}

void PreferencesWindow::Event_Close()
{
    Globals::ToggleHiddenFieldVisibility(false);
    TokensValue->setText(QString::number(Globals::MaxTokens));
    ContextTokensValue->setText(QString::number(Globals::ContextMaxTokens));
}

// Ctrl+W hides the window; the instance stays.
bool PreferencesWindow::Event_KeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier))
        hide();
    return false;
}

void PreferencesWindow::AddMenuHandlers() { MenuCommands::bindShared(*this); }
