/*
 * Browses stored conversations in pages, opens one into the ConversationWindow, and deletes or
 * exports all of them. Each row has a visible text and a hidden second column that holds either
 * the file name or a paging marker. PopulateConversationList fills the list from
 * storedConversationsPage, using Globals::ConversationListBeforeKey, and keeps the following
 * page's key in ConversationNextBeforeKey; opening the older-marker row adopts that key. Opening a
 * row decodes only as much of the file as the window shows and hands the undecoded bytes to the
 * window. Closing the browser clears the page key, so it reopens on the newest page.
 */
#include "conversations/Conversations.h"

#include "appearance/AppearanceGlobals.h"
#include "chat/ChatGlobals.h"
#include "conversations/core/ConversationFiles.h"
#include "conversations/ConversationWindow.h"
#include "conversations/ConversationsGlobals.h"
#include "conversations/core/AllConversations.h"
#include "conversations/core/ConversationList.h"
#include "platform/BackgroundWrites.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/Files.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/MessageBox.h"
#include "platform/Text.h"
#include "state/Globals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// The browser's window shows at most this much of a conversation; Load still takes all of it.
constexpr qsizetype SHOWN_LIMIT = 100'000;

// The text for the window: the conversation (of which the first SHOWN_LIMIT + 1 characters are enough) cut at
// the limit, with a note saying so.
QString shownText(const QString& text)
{
    // A text of exactly 100,000 characters is returned whole; 100,001 or more is cut.
    if (text.size() <= SHOWN_LIMIT)
        return text;
    qsizetype cut = SHOWN_LIMIT;
    // When character 99,999 is the first half of a surrogate pair, the cut moves to 99,999 so the
    // pair is not split.
    if (text[cut - 1].isHighSurrogate())
        --cut; // never half a character
    // Two CRs set the note apart from the cut text.
    return text.left(cut) + Globals::CR + Globals::CR +
           u"[Preview truncated - click Load Conversation to open the full chat.]"_s;
}

} // namespace

// The minimum and maximum content sizes are equal, so the browser can't be resized.
Conversations::Conversations() : Window<Conversations>({300, 188})
{
    setObjectName(u"Conversations"_s);
    setAnswersSharedCommands(true);
    setWindowTitle(u"Conversations"_s);
    setPlacement(Placement::CentredOverParent);
    setCarriesMenuBar(true);
    setCloseButtonOnly();
    setContentMinimumSize({300, 188});
    setContentMaximumSize({300, 188});

    const QFont system12 = Fonts::font(u"System"_s, 12);
    // The list's heading lies above the window's top edge in the layout: no heading shows.
    // Size 9; the open step gives it the family of the charset.
    FileList = place(new QTreeWidget(content()), u"FileList"_s, {-1, 0, 302, 144}, Fonts::font(u"Geneva"_s, 9),
                     anchorsFrom("LTRB"));
    FileList->setColumnCount(2);
    FileList->header()->hide();
    // The hidden column carries the file name or paging marker that FileList_DoubleClick reads.
    FileList->setColumnHidden(1, true);
    FileList->setRootIsDecorated(false);
    FileList->setSelectionMode(QAbstractItemView::SingleSelection);
    FileList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FileList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FileList->setDragEnabled(false);
    DeleteAll = place(new QPushButton(u"Delete All"_s, content()), u"DeleteAll"_s, {20, 156, 95, 20}, system12,
                      anchorsFrom("LB"));
    ExportAll = place(new QPushButton(u"Export All"_s, content()), u"ExportAll"_s, {185, 156, 95, 20}, system12,
                      anchorsFrom("RB"));
    // Neither button is made auto-default, so Return in the list opens a row instead of pressing
    // one of them.
    for (QPushButton* button : {DeleteAll, ExportAll})
        button->setAutoDefault(false);

    connect(FileList, &QTreeWidget::itemDoubleClicked, this, &Conversations::FileList_DoubleClick);
    // The filter turns Return and Enter in the list into opening the selected row.
    FileList->installEventFilter(this);
    connect(DeleteAll, &QPushButton::clicked, this, &Conversations::DeleteAll_Action);
    connect(ExportAll, &QPushButton::clicked, this, &Conversations::ExportAll_Action);
}

void Conversations::Event_Open()
{
    if (!Text::equals(Globals::Language, u"English"_s))
        HandleLanguage();
    Globals::ApplyConversationFieldCharset(Globals::UserCharset);
}

void Conversations::ApplyCurrentState()
{
    Globals::ApplyAppearance(*this, appearance::WindowId::Conversations);
    Globals::ApplyConversationFieldFamily(FileList);
}

void Conversations::HandleLanguage()
{
    if (!Text::equals(Globals::Language, u"Slovenian"_s))
        return;
    setWindowTitle(u"Pogovori"_s);
    DeleteAll->setText(u"Izbriπi vse"_s);
    ExportAll->setText(u"Izvozi vse"_s);
}

void Conversations::Event_Close() { Globals::ConversationListBeforeKey.clear(); }

bool Conversations::Event_KeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier))
        close();
    return false;
}

bool Conversations::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FileList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FileList_DoubleClick();
            // Returning true consumes the key, so the list's own handling never sees it.
            return true;
        }
    }
    return Window<Conversations>::eventFilter(watched, event);
}

void Conversations::FileList_DoubleClick()
{
    // Selection is single, so the first selected item is the only one.
    const QList<QTreeWidgetItem*> selected = FileList->selectedItems();
    if (selected.isEmpty())
        return;
    QString shown = selected.first()->text(0);
    QString name = selected.first()->text(1);
    // A marker row pages instead of opening: the older marker moves to the key saved by the last
    // fill, and the newest marker clears the key to return to the first page.
    if (Text::equals(name, conversations::OLDER_MARKER)) {
        Globals::ConversationListBeforeKey = Globals::ConversationNextBeforeKey;
        Globals::PopulateConversationList();
        return;
    }
    if (Text::equals(name, conversations::NEWEST_MARKER)) {
        Globals::ConversationListBeforeKey.clear();
        Globals::PopulateConversationList();
        return;
    }
    if (name.isEmpty()) {
        // A row with no hidden name is read from its shown text up to " - ". For example, "X -
        // some words" becomes "X" before SlugifyDateTime.
        if (const qsizetype dash = shown.indexOf(u" - "_s); dash >= 0)
            shown = shown.left(dash);
        name = Globals::SlugifyDateTime(shown);
    }

    // Each missing level gets its own message: first the data folder, then the conversations
    // folder, then the file.
    if (!QFileInfo(conversations::appDataFolder()).isDir()) {
        Ui::MsgBox(u"Preferences folder not found."_s);
        return;
    }
    const QString folder = conversations::conversationsFolder();
    if (!QFileInfo(folder).isDir()) {
        Ui::MsgBox(u"Conversations folder not found."_s);
        return;
    }
    // Only a plain file directly inside the folder is a conversation; a link is never followed.
    const QFileInfo file(folder + QChar(u'/') + name);
    // The link test comes first because isFile follows links and would accept a link to a file.
    if (!conversations::isUsableName(name) || file.isSymLink() || !file.isFile()) {
        Ui::MsgBox(u"Conversation file '"_s + name + u"' could not be found."_s);
        return;
    }
    conversations::ConversationBytes read = conversations::readConversationBytes(file.filePath());
    // An empty file is refused just as an unreadable one is; the read's own problem text is used
    // when it gives one.
    if (read.bytes.isEmpty()) {
        Ui::MsgBox(read.problem.isEmpty() ? u"Unable to open conversation file '"_s + name + u"'."_s : read.problem);
        return;
    }
    // The encoding is fixed at open time from the user's charset and travels with the bytes to the
    // window.
    conversations::StoredConversation stored{std::move(read.bytes), TextEncoding::forCharset(Globals::UserCharset)};
    // Load reads this name to continue the chat in the same file.
    Globals::LoadedConversationFilename = name;
    // Only what the window shows is decoded now; Load and Export decode the rest.
    Globals::LoadedConversationText.clear();
    // Decoding SHOWN_LIMIT + 1 characters is just enough for shownText to tell whether the
    // conversation goes past the limit.
    const QString start = shownText(TextEncoding::decodeStart(stored.bytes, stored.encoding, SHOWN_LIMIT + 1));
    ConversationWindow::instance().ShowConversation(name, std::move(stored), start);
}

void Conversations::DeleteAll_Action()
{
    // Everything stored goes at once and can't be brought back: ask first.
    Ui::Confirm(u"Delete all stored conversations? This cannot be undone."_s, u"Delete All"_s,
                [self = QPointer<Conversations>(this)] {
                    if (self)
                        self->deleteEverything();
                });
}

void Conversations::deleteEverything()
{
    // Without a data folder there is nothing to delete, and the list is left as it is.
    if (!QFileInfo(conversations::appDataFolder()).isDir())
        return;
    // An index entry still queued would come back after the folder is emptied.
    BackgroundWrites::settle();
    // Conversations and previews are removed together; only a count of failures comes back.
    const int failures =
        conversations::deleteAllConversations(conversations::conversationsFolder(), conversations::previewsFolder());
    Globals::ConversationListBeforeKey.clear();
    Globals::PopulateConversationList();
    // The open conversation window is closed, since the file it shows is gone.
    if (ConversationWindow* window = ConversationWindow::existing())
        window->close();
    if (failures > 0)
        Ui::MsgBox(u"Some conversations could not be deleted."_s);
}

void Conversations::ExportAll_Action()
{
    const QString target = FileDialogs::ExistingFolder(this);
    // An empty folder path means the dialog was cancelled.
    if (target.isEmpty())
        return;
    const QString folder = conversations::conversationsFolder();
    // Copying can take a while with many long conversations: it runs beside the window, which stays usable;
    // the two buttons wait for it.
    DeleteAll->setEnabled(false);
    ExportAll->setEnabled(false);
    QPointer<Conversations> self(this);
    // The task captures copies of the two paths and touches no widget while it copies.
    QThreadPool::globalInstance()->start([self, folder, target] {
        const int failures = conversations::exportAllConversations(folder, target);
        // The result goes back to the main thread by a queued call on the application object,
        // which outlives the browser. Buttons are re-enabled only if the browser still exists, but
        // the failure message is shown either way.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, failures] {
                if (self) {
                    self->DeleteAll->setEnabled(true);
                    self->ExportAll->setEnabled(true);
                }
                if (failures > 0)
                    Ui::MsgBox(u"Some conversations could not be exported."_s);
            },
            Qt::QueuedConnection);
    });
}

namespace Globals {

void PopulateConversationList()
{
    QTreeWidget* list = Conversations::instance().FileList;
    // The page is read before the list is cleared, so the old rows stay until the new ones are
    // ready.
    const conversations::ConversationPage page = conversations::storedConversationsPage(ConversationListBeforeKey);

    QList<QTreeWidgetItem*> rows;
    rows.reserve(page.rows.size());
    for (const conversations::ConversationRow& row : page.rows)
        rows.append(new QTreeWidgetItem(QStringList{row.text, row.hidden}));
    list->clear();
    list->addTopLevelItems(rows);
    // Only a page that reports a further key updates the key that the older-marker row moves to.
    if (page.nextKey)
        ConversationNextBeforeKey = *page.nextKey;
}

} // namespace Globals
