// Opening an 8 MB conversation from the browser, side by side with a minimal Qt client. Orvane's open is a
// double-click on the conversation's row, through to its window shown with what it shows of it; the minimal
// client reads the same file whole, decodes it and shows its first 100,000 characters in a plain-text field of
// a new window. Opens alternate between the two, in pairs, each to the event loop idle with the window shown.
//
//     bench_conversation_open [--pairs=N]
#include "app/App.h"
#include "conversations/core/ConversationFiles.h"
#include "conversations/ConversationWindow.h"
#include "conversations/Conversations.h"
#include "conversations/ConversationsGlobals.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/widgets/Window.h"
#include "state/Globals.h"

#include "support/Interleaved.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype FILE_BYTES = 8'000'000;
constexpr qsizetype SHOWN = 100'000;
const QString NAME = u"15-12-2026_15+30+00"_s;

QByteArray conversationText()
{
    const QByteArray answer = QByteArray("The answer goes on in ordinary words, sentence after sentence. ").repeated(8);
    const QByteArray exchange =
        "You:    \rCould you tell me a little more about that, please?\r\rChatGPT:    \r" + answer + "\r\r";
    QByteArray text;
    text.reserve(FILE_BYTES);
    while (text.size() + exchange.size() <= FILE_BYTES)
        text += exchange;
    return text;
}

void settle()
{
    bool done = false;
    QTimer::singleShot(0, [&done] { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

double orvaneOpen()
{
    QTreeWidget* list = Conversations::instance().FileList;
    QTreeWidgetItem* row = list->topLevelItemCount() > 0 ? list->topLevelItem(0) : nullptr;
    if (!row)
        return -1;
    list->setCurrentItem(row);
    QElapsedTimer clock;
    clock.start();
    Conversations::instance().FileList_DoubleClick();
    ConversationWindow* window = ConversationWindow::existing();
    if (!window || !window->isVisible())
        return -1;
    settle();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

double minimalOpen(const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromUtf8(file.readAll());
    auto* window = new QMainWindow;
    auto* field = new QPlainTextEdit(window);
    field->setReadOnly(true);
    field->setPlainText(text.left(SHOWN));
    window->setCentralWidget(field);
    window->resize(500, 400);
    window->show();
    settle();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    delete window;
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const int pairs = bench::pairsArgument(argc, argv, 21);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(u"Orvane"_s);
    App orvane;
    QTemporaryDir prefs;
    Paths::setPreferencesFolderForTests(prefs.path());
    Globals::ResetForTests();
    Globals::UserCharset = u"Western"_s;
    Globals::Language = u"English"_s;
    Files::makePrivateFolder(conversations::conversationsFolder());
    const QString path = conversations::conversationsFolder() + u'/' + NAME;
    const QByteArray text = conversationText();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()) {
        std::fprintf(stderr, "conversation_open: the conversation could not be written\n");
        return 1;
    }
    file.close();
    Globals::PopulateConversationList();
    Conversations::instance().show();

    // A first pair, not counted: fonts and the file cache are warm for every counted one.
    orvaneOpen();
    minimalOpen(path);
    bench::Pairs open;
    for (int i = 0; i < pairs; ++i) {
        double ours = 0, reference = 0;
        if (i % 2 == 0) {
            ours = orvaneOpen();
            reference = minimalOpen(path);
        } else {
            reference = minimalOpen(path);
            ours = orvaneOpen();
        }
        if (ours < 0 || reference < 0) {
            std::fprintf(stderr, "conversation_open: the conversation did not open\n");
            return 1;
        }
        open.add(ours, reference);
    }
    open.print("open an 8 MB conversation, window shown", "ms");
    WindowRegistry::destroyAll();
    Paths::setPreferencesFolderForTests({});
    return 0;
}
