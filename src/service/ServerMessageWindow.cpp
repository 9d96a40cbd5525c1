/*
 * Builds the fixed-size window that shows the notice file's server message: a plain-text heading
 * above a read-only plain-text box, which ParseUpdateInfo fills with the shortened message after
 * showing the window.
 */
#include "service/ServerMessageWindow.h"

#include "appearance/AppearanceGlobals.h"
#include "platform/widgets/Fields.h"
#include "platform/widgets/Fonts.h"

#include <QLabel>
#include <QPlainTextEdit>

using namespace Qt::Literals::StringLiterals;

ServerMessageWindow::ServerMessageWindow() : Window<ServerMessageWindow>({308, 167})
{
    setObjectName(u"ServerMessageWindow"_s);
    setAnswersSharedCommands(true);
    setWindowTitle(u"Server Message"_s);
    setCloseButtonOnly();
    // Equal minimum and maximum sizes keep the content at exactly 308 by 167.
    setContentMinimumSize({308, 167});
    setContentMaximumSize({308, 167});

    StaticText1 = place(new QLabel(u"Message from Brackwell SW:"_s, content()), u"StaticText1"_s, {4, 5, 303, 20},
                        Fonts::font(u"System"_s, 12));
    StaticText1->setTextFormat(Qt::PlainText);

    // Remote text: plain text only, never rich text.
    ServerMessageText =
        place(new QPlainTextEdit(content()), u"ServerMessageText"_s, {-1, 30, 310, 138}, Fonts::font(u"System"_s, 12));
    ServerMessageText->setReadOnly(true);
    // Placeholder only, replaced whenever a notice carries a non-empty server message.
    Ui::SetText(ServerMessageText, u"Server Message\r"_s);
}

void ServerMessageWindow::ApplyCurrentState()
{
    Globals::ApplyAppearance(*this, appearance::WindowId::ServerMessageWindow);
}
