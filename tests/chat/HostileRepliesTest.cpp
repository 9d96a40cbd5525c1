#include "HostileServer.h"
#include "TransportFixture.h"

#include "state/Globals.h"
#include "app/MainWin.h"
#include "chat/ChatGlobals.h"
#include "chat/RequestSockets.h"
#include "imagegen/ImageGlobals.h"
#include "platform/widgets/Fields.h"
#include "service/ServerMessageWindow.h"
#include "service/ServiceGlobals.h"
#include "state/Version.h"

#include <QDirIterator>
#include <QMap>

#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Act = HostileServer::Act;

// Every file under a folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, readFile(path));
    }
    return files;
}

class HostileRepliesTest : public TransportTest {};

} // namespace

// Whatever a hostile server sends to the chat, the notice file or the date, the request ends in its own
// message within its limits (the background requests also by their time-outs), and nothing kept before
// (transcript, conversation file, settings) changes.
TEST_F(HostileRepliesTest, EndInTheirMessagesAndChangeNothing)
{
    const QString tooLarge = u"Error: Reply too large."_s;
    const QString headersTooLarge = u"Error: Reply headers too large."_s;
    const QString unreachable = u"Error: Try again soon."_s;
    struct Row {
        const char* name;
        RequestKind kind;
        HostileServer::Script script;
        QString status;
    };
    // Only the rows that wait for a time-out get short ones: the others end by their limits long before the
    // usual time-outs on any machine.
    const QByteArray hugeMessage =
        "currentX: " + Version::Text.toUtf8() + "\nserverMessage: " + QByteArray(10 << 20, 'm') + "\n";
    const Row rows[] = {
        {"chat, endless answer",
         RequestKind::Post,
         {.act = Act::EndlessBody, .bytes = 1LL << 30, .announce = false},
         tooLarge},
        {"chat, announced answer", RequestKind::Post, {.act = Act::EndlessBody, .bytes = 1LL << 30}, tooLarge},
        {"chat, headers", RequestKind::Post, {.act = Act::HugeHeaders, .bytes = 96 * 1024}, headersTooLarge},
        {"notice, 10 MB server message", RequestKind::Get, {.act = Act::Body, .body = hugeMessage}, tooLarge},
        {"notice, headers", RequestKind::Get, {.act = Act::HugeHeaders, .bytes = 96 * 1024}, headersTooLarge},
        {"notice, drip", RequestKind::Get, {.act = Act::Drip}, unreachable},
        {"notice, silence", RequestKind::Get, {.act = Act::Silence}, unreachable},
        {"date, error page", RequestKind::Date, {.act = Act::EndlessBody, .status = 500, .bytes = 10 << 20}, tooLarge},
        {"date, drip", RequestKind::Date, {.act = Act::Drip}, unreachable},
        {"date, silence", RequestKind::Date, {.act = Act::Silence}, unreachable},
    };
    Globals::UpdateConversationHistory(u"You:"_s, u"Kept question"_s);
    Globals::UpdateConversationHistory(u"ChatGPT:"_s, u"Kept answer"_s);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        HostileServer server(r.script);
        useMakerServer(server.url(u""_s));
        std::optional<chat::ScopedBackgroundTimeouts> quick;
        if (r.status == unreachable)
            quick.emplace(300ms, 600ms);
        const QString transcript = Globals::ConversationHistory;
        const QMap<QString, QByteArray> files = snapshot(prefsFolder());

        if (r.kind == RequestKind::Post)
            sendPrompt(u"A question"_s);
        else if (r.kind == RequestKind::Get)
            Globals::GetUpdateData();
        else
            Globals::GetServerDate();
        ASSERT_TRUE(waitUntil([&] { return !server.requests().isEmpty(); }, 60000));
        ASSERT_TRUE(waitForRequestsToEnd(120000));

        EXPECT_EQ(mainStatus(), r.status);
        const QStringList boxes = takeMessages();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith(r.status == unreachable ? u"The proxy server was unreachable"_s
                                                                : u"The reply was too large"_s));
        EXPECT_TRUE(Globals::ConversationHistory.startsWith(transcript));
        EXPECT_FALSE(Globals::ConversationHistory.contains(u"User:"_s));
        if (r.kind != RequestKind::Post) {
            EXPECT_EQ(Globals::ConversationHistory, transcript);
        }
        // Files are only ever added to by a chat; the background requests touch none.
        const QMap<QString, QByteArray> after = snapshot(prefsFolder());
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            EXPECT_TRUE(after.value(it.key()).startsWith(it.value())) << it.key().toStdString();
            if (r.kind != RequestKind::Post) {
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
            }
        }
        EXPECT_FALSE(ServerMessageWindow::existing() && ServerMessageWindow::existing()->isVisible());
    }
}

// Server text on its way to a box or a field is cut before any layout: a 10 MB error page from the chat
// service, a long server message in the notice file.
TEST_F(HostileRepliesTest, ServerTextIsCutBeforeLayout)
{
    HostileServer server({.act = Act::Body, .status = 500, .body = QByteArray(10 << 20, 'e')});
    useMakerServer(server.url(u""_s));
    sendPrompt(u"A question"_s);
    ASSERT_TRUE(waitUntil([&] { return !server.requests().isEmpty(); }, 60000));
    ASSERT_TRUE(waitForRequestsToEnd(120000));
    EXPECT_EQ(mainStatus(), u"Server Error: 500"_s);
    const QStringList boxes = takeMessages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_LE(boxes[0].size(), 4000);
    EXPECT_TRUE(boxes[0].startsWith(u"A Server Error Occurred"_s));
    EXPECT_TRUE(boxes[0].endsWith(u"e\u2026"_s));

    Globals::ParseUpdateInfo(u"currentX: "_s + Version::Text + u"\rxUrl: https://dl.test/\rserverMessage: "_s +
                             QString(60000, u'm'));
    ASSERT_TRUE(ServerMessageWindow::existing());
    const QString shown = Ui::Text(ServerMessageWindow::existing()->ServerMessageText);
    EXPECT_LE(shown.size(), 4000);
    EXPECT_TRUE(shown.startsWith(u"mmm"_s));
}
