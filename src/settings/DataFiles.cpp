// The data folders and the config file as start-up and the image allowance make them: what fails is shown in a
// box.
#include "platform/widgets/MessageBox.h"
#include "settings/SettingsGlobals.h"
#include "settings/core/DataFolders.h"
#include "settings/core/LineFile.h"

namespace {

void show(const QString& problem)
{
    if (!problem.isEmpty())
        Ui::MsgBox(problem);
}

} // namespace

namespace Globals {

bool CreateAppDataDirectories()
{
    const DataFolders::Outcome outcome = DataFolders::createFolders();
    show(outcome.problem);
    return outcome.done;
}

bool CreateConfigFile()
{
    const DataFolders::Outcome outcome = DataFolders::createConfigFile();
    show(outcome.problem);
    return outcome.done;
}

void WriteToFileByLine(const QString& file, const QString& folder, const QString& text, int n)
{
    show(LineFile::rewriteLine(file, folder, text, n));
}

} // namespace Globals
