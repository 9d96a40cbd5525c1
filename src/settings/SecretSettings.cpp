#include "settings/SecretSettings.h"

#include "app/Globals.h"
#include "app/MenuCommands.h"
#include "appearance/AppearanceGlobals.h"
#include "settings/SettingsGlobals.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

SecretSettings::SecretSettings() : Window<SecretSettings>({284, 138})
{
    setObjectName(u"SecretSettings"_s);
    setWindowTitle(u"Secret Settings!"_s);
    setCarriesMenuBar(true);
    setCloseButtonOnly();

    auto* group = new QGroupBox(u"Secret Settings"_s, content());
    group->setObjectName(u"SecretGroup"_s);
    form().add(group, {10, 8, 264, 90});
    auto* text = new QLabel(u"No more secrets for the moment.."_s, group);
    text->setGeometry(12, 30, 240, 20);

    CancelButton = new QPushButton(u"Cancel"_s, content());
    CancelButton->setObjectName(u"CancelButton"_s);
    form().add(CancelButton, {118, 106, 75, 22});
    SaveButton = new QPushButton(u"Save"_s, content());
    SaveButton->setObjectName(u"SaveButton"_s);
    form().add(SaveButton, {199, 106, 75, 22});

    connect(SaveButton, &QPushButton::clicked, this, [this] {
        Globals::UpdatePreferences();
        close();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void SecretSettings::Event_Open()
{
    Globals::SetDefaultFonts();
    Globals::RefreshTheme(Globals::CurrentTheme);
}

bool SecretSettings::Event_KeyDown(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Close)) {
        close();
        return true;
    }
    return false;
}

void SecretSettings::AddMenuHandlers() { MenuCommands::bindShared(*this); }
