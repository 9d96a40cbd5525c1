#pragma once

#include <QByteArray>
#include <QString>

// The program's own files: "OVX Data" in the preferences folder, its scratch folder "Temp Data", and the
// 81-line "config" (only line 4, the image allowance, is ever read or rewritten).
namespace DataFolders {

QString appDataFolder();
QString tempDataFolder();
QString configFile();

// What a new config file holds.
QByteArray newConfigContents();

// What making a folder or a file came to: done or not, and what to tell the user (empty when there is nothing
// to tell, also when the failure was told before).
struct Outcome {
    bool done = false;
    QString problem;
};

// The preferences folder, then "OVX Data" (private to the user, hidden again at every start) and "Temp Data";
// the first that can't be made ends it.
Outcome createFolders();
// A new config file, only when there is none; an existing one is never touched. Without "OVX Data" it is not
// done and nothing is told: that folder's own failure was. The file is handed to the writer thread: done means
// queued, and a write that fails goes to the writer's failure reporter.
Outcome createConfigFile();

} // namespace DataFolders
