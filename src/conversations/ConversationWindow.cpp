/*
 * Shows one stored conversation that the browser opened and acts on it: Load makes it the chat,
 * Export saves it as a chat file, and Delete removes its file and preview. ShowConversation must
 * run before the buttons are of use. It stores the file name and the undecoded StoredConversation,
 * and drops any cached text. The field may hold a shortened copy, so Load and Export use wholeText
 * and fall back to the field only when that is empty. Load also reads and clears the shared
 * Globals::LoadedConversationText and LoadedConversationFilename, which the browser sets when it
 * opens a row.
 */
#include "conversations/ConversationWindow.h"

#include "appearance/AppearanceGlobals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "conversations/core/ConversationFiles.h"
#include "conversations/Conversations.h"
#include "conversations/ConversationsGlobals.h"
#include "platform/widgets/Fields.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Keyboard.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/TranscriptView.h"
#include "platform/Text.h"
#include "state/Globals.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// The content area is 300 by 235; all the placements below are in that space.
ConversationWindow::ConversationWindow() : Window<ConversationWindow>({300, 235})
{
    setObjectName(u"ConversationWindow"_s);
    setAnswersSharedCommands(true);
    setWindowTitle(u"Conversation"_s);
    setPlacement(Placement::CentredOverParent);
    setCarriesMenuBar(true);
    setContentMinimumSize({64, 64});

    const QFont system12 = Fonts::font(u"System"_s, 12);
    ConversationTitle = place(new QLabel(u"Title:"_s, content()), u"ConversationTitle"_s, {20, 14, 260, 20}, system12);
    // Anchored on all four sides, the transcript grows and shrinks with the window, while the
    // buttons keep to the bottom corners.
    ConversationField =
        place(new TranscriptView(content()), u"ConversationField"_s, {20, 37, 260, 151}, system12, anchorsFrom("LTRB"));
    ConversationField->setReadOnly(true);
    ConversationField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PushButton3 = place(new QPushButton(u"Delete"_s, content()), u"PushButton3"_s, {20, 200, 69, 20}, system12,
                        anchorsFrom("LB"));
    PushButton2 = place(new QPushButton(u"Export"_s, content()), u"PushButton2"_s, {101, 200, 69, 20}, system12,
                        anchorsFrom("LB"));
    PushButton1 =
        place(new QPushButton(u"Load"_s, content()), u"PushButton1"_s, {211, 200, 69, 20}, system12, anchorsFrom("RB"));
    // As the default button, Load is what Return presses.
    PushButton1->setDefault(true);

    connect(PushButton1, &QPushButton::clicked, this, &ConversationWindow::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &ConversationWindow::PushButton2_Action);
    connect(PushButton3, &QPushButton::clicked, this, &ConversationWindow::PushButton3_Action);
}

void ConversationWindow::ShowConversation(const QString& fileName, conversations::StoredConversation whole,
                                          const QString& shownText)
{
    m_fileName = fileName;
    m_whole = std::move(whole);
    // The cache must go with the old conversation; otherwise wholeText would return the previously
    // opened conversation's text for this one.
    m_wholeText.reset();
    // The title shows the name turned back into a readable date; Delete turns it back with
    // SlugifyDateTime only when m_fileName is empty.
    Ui::SetText(ConversationTitle, Globals::SlugifyReverseDateTime(fileName));
    Ui::SetText(ConversationField, shownText);
    ShowInFront();
}

QString ConversationWindow::wholeText()
{
    // The decode runs once, on the first call. An optional is used so that a conversation that
    // decodes to "" still counts as decoded and is not decoded again.
    if (!m_wholeText)
        m_wholeText = m_whole.text();
    return *m_wholeText;
}

void ConversationWindow::Event_Open()
{
    // HandleLanguage is reached only for a language other than English, and it changes the texts
    // only for Slovenian.
    if (!Text::equals(Globals::Language, u"English"_s))
        HandleLanguage();
    Globals::ApplyConversationFieldCharset(Globals::UserCharset);
}

void ConversationWindow::ApplyCurrentState()
{
    Globals::ApplyAppearance(*this, appearance::WindowId::ConversationWindow);
    Globals::ApplyConversationFieldFamily(ConversationField);
}

void ConversationWindow::HandleLanguage()
{
    if (!Text::equals(Globals::Language, u"Slovenian"_s))
        return;
    setWindowTitle(u"Pogovor"_s);
    PushButton3->setText(u"Izbriπi"_s);
    PushButton2->setText(u"Izvozi"_s);
    PushButton1->setText(u"Naloæi"_s);
}

bool ConversationWindow::Event_KeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier)) {
        close();
        return false;
    }
    // Return in the read-only field still loads, as the default button would.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)))
        PushButton1->click();
    return false;
}

// Load: the whole conversation becomes the chat, and the chat goes on in its file.
void ConversationWindow::PushButton1_Action()
{
    // The browser clears this text when it opens a row, so normally it is filled here from the
    // whole conversation. A text left in it by anything else is loaded instead.
    if (Globals::LoadedConversationText.isEmpty())
        Globals::LoadedConversationText = wholeText();
    QString text = Globals::LoadedConversationText;
    if (text.isEmpty())
        text = Ui::Text(ConversationField);
    if (text.isEmpty()) {
        Ui::MsgBox(u"No conversation data was loaded."_s);
        return;
    }
    // The chat is cleared before the new history is set, so the clearing can't wipe what is
    // loaded.
    Globals::ClearChat();
    Globals::ConversationHistory = text;
    Ui::SetText(MainWin::instance().ConversationField, text);
    Globals::LoadMessages();
    // A name too short to be one of ours can't be continued: the chat starts a file of its own rather than
    // going on in whatever conversation was current.
    if (Globals::LoadedConversationFilename.size() > 3)
        Globals::CurrentConversation = Globals::LoadedConversationFilename;
    else
        Globals::CurrentConversation.clear();
    // Cleared so that the next conversation opened is decoded from its own bytes.
    Globals::LoadedConversationText.clear();
    close();
    // existing() only finds a browser that is already open; none is created just to be closed.
    if (Conversations* browser = Conversations::existing())
        browser->close();
}

// Export: the whole conversation, not the shortened copy the field may show.
void ConversationWindow::PushButton2_Action()
{
    const QString whole = wholeText();
    Globals::SaveChat(whole.isEmpty() ? Ui::Text(ConversationField) : whole);
    close();
}

// Delete: the file the browser opened, by its own name.
void ConversationWindow::PushButton3_Action()
{
    // Without a stored name, the name is rebuilt from the title by reversing the conversion that
    // ShowConversation applied.
    QString name = m_fileName;
    if (name.isEmpty())
        name = Globals::SlugifyDateTime(Ui::Text(ConversationTitle));
    const QFileInfo file(conversations::conversationsFolder() + QChar(u'/') + name);
    // isUsableName keeps the path directly inside the folder. isSymLink lets a link count as
    // found, even one whose target is gone, which exists() alone would report as missing.
    if (!conversations::isUsableName(name) || !(file.exists() || file.isSymLink())) {
        Ui::MsgBox(u"Error: Couldn't find file"_s);
        return;
    }
    if (!QFile::remove(file.filePath())) {
        Ui::MsgBox(u"The conversation could not be deleted."_s);
        return;
    }
    // The preview goes only after the conversation file itself has been removed; a failed removal
    // keeps both.
    Globals::DeleteConversationPreview(name);
    // The row that took the deleted one's place stays selected, so the list can be gone through with the keys.
    QTreeWidget* list = Conversations::instance().FileList;
    // The row index is taken before the list is rebuilt, because repopulating clears every item.
    // For example, with the current row at index 4 of 5, the new list has 4 rows and min(4, 3)
    // selects index 3.
    const int row = list->indexOfTopLevelItem(list->currentItem());
    Globals::PopulateConversationList();
    // The row is -1 when nothing was current, and then no selection is set.
    if (row >= 0 && list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(std::min(row, list->topLevelItemCount() - 1)));
    close();
}
