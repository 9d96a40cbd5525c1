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

} // namespace DataFolders
