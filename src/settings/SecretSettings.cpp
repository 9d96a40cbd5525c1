#include "settings/SecretSettings.h"

#include "state/Globals.h"
#include "appearance/AppearanceGlobals.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Keyboard.h"
#include "settings/SettingsGlobals.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {
const QSize DESIGN_SIZE(284, 138);
} // namespace

SecretSettings::SecretSettings() : Window<SecretSettings>(DESIGN_SIZE)
{
    setObjectName(u"SecretSettings"_s);
    setAnswersSharedCommands(true);
    setWindowTitle(u"Secret Settings!"_s);
    setPlacement(Placement::CentredOverParent);
    setCarriesMenuBar(true);
    setCloseButtonOnly();
    setContentMinimumSize(DESIGN_SIZE);
    setContentMaximumSize(DESIGN_SIZE);

    GroupBox1 = place(new QGroupBox(u"Secret Settings"_s, content()), u"GroupBox1"_s, {20, 14, 244, 71},
                      Fonts::font(u"System"_s, 12));

    SaveSecrets = place(new QPushButton(u"Save"_s, content()), u"SaveSecrets"_s, {195, 97, 69, 20},
                        Fonts::font(u"Chicago"_s, 12));
    SaveSecrets->setDefault(true);

    Cancel =
        place(new QPushButton(u"Cancel"_s, content()), u"Cancel"_s, {114, 97, 69, 20}, Fonts::font(u"Chicago"_s, 12));

    // Its frame is in window coordinates; the group box is its parent.
    StaticText1 = new QLabel(u"No more secrets for the moment.."_s, GroupBox1);
    StaticText1->setObjectName(u"StaticText1"_s);
    StaticText1->setFont(Fonts::font(u"System"_s, 9));
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setGeometry(QRect(28, 34, 236, 22).translated(-20, -14));
    QPalette text = StaticText1->palette();
    text.setColor(QPalette::WindowText, Qt::black);
    StaticText1->setPalette(text);

    connect(SaveSecrets, &QPushButton::clicked, this, [this] { SaveSecrets_Action(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { Cancel_Action(); });
}

void SecretSettings::Event_Open()
{
    Globals::SetDefaultFonts();
    Globals::RefreshTheme(Globals::CurrentTheme);
}

void SecretSettings::ApplyCurrentState() { Globals::ApplyAppearance(*this, appearance::WindowId::SecretSettings); }

// Stores what the settings are, never what a settings window happens to hold: before the start-up step
// the settings window still shows its form's values, and one made again after a Cancel shows placeholder
// rows until it is filled. So the settings window is filled from the settings first, and before the
// start-up step nothing is stored at all.
void SecretSettings::SaveSecrets_Action()
{
    if (Globals::AppValidationDone) {
        Globals::InitialisePrefsWin();
        Globals::UpdatePreferences();
    }
    close();
}

void SecretSettings::Cancel_Action() { close(); }

// Return and Escape push the default and cancel buttons; Ctrl+W (held with this key) closes the window.
bool SecretSettings::Event_KeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_W) {
        if (event->modifiers() & Qt::ControlModifier)
            close();
        return false;
    }
    return Keyboard::PushDialogButton(event, SaveSecrets, Cancel);
}
