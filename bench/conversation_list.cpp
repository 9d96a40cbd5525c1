// The cost of filling the conversations list, by the number of stored conversations: one walk of the folder,
// a bounded sort and one page of rows, whatever the count.
#include "app/App.h"
#include "conversations/core/ConversationFiles.h"
#include "conversations/Conversations.h"
#include "conversations/ConversationsGlobals.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "state/Globals.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

void BM_FillConversationList(benchmark::State& state)
{
    QTemporaryDir prefs;
    Paths::setPreferencesFolderForTests(prefs.path());
    Globals::ResetForTests();
    Files::makePrivateFolder(conversations::conversationsFolder());
    Files::makePrivateFolder(conversations::previewsFolder());
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    for (int64_t i = 0; i < state.range(0); ++i) {
        const QString name = start.addSecs(i * 37).toString(u"dd-MM-yyyy_HH+mm+ss"_s);
        QFile conversation(conversations::conversationsFolder() + u'/' + name);
        if (conversation.open(QIODevice::WriteOnly))
            conversation.write("You:    \rA question of ordinary length\r\r");
        QFile preview(conversations::previewsFolder() + u'/' + name);
        if (preview.open(QIODevice::WriteOnly))
            preview.write("You: \rA question of ordinary\n");
    }

    for (auto _ : state) {
        Globals::PopulateConversationList();
        benchmark::DoNotOptimize(Conversations::instance().FileList->topLevelItemCount());
    }
    state.counters["rows"] = Conversations::instance().FileList->topLevelItemCount();
    Paths::setPreferencesFolderForTests({});
}
BENCHMARK(BM_FillConversationList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(u"Orvane"_s);
    // The windows the list touches (the main window's charset among them) expect the program around them.
    App orvane;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
