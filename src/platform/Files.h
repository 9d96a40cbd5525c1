#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace Files {

inline constexpr QFileDevice::Permissions PrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Replaces the file's whole content atomically: a crash or a full disk leaves the old copy. A new file
// gets `permissions` (an existing one keeps its own). Returns an empty string, or the reason it failed.
QString writeAtomically(const QString& path, const QByteArray& data,
                        QFileDevice::Permissions permissions = PrivateFile);

// Creates the folder and any missing parent, each private to the user (0700); an existing folder is kept
// as it is. Returns an empty string, or the reason it failed.
QString makePrivateFolder(const QString& path);

// Classic type and creator codes and the invisible flag, kept as user extended attributes where the file
// system has them; best effort, nothing happens elsewhere.
void setTypeAndCreator(const QString& path, const QByteArray& type, const QByteArray& creator);
QByteArray typeCode(const QString& path);
QByteArray creatorCode(const QString& path);
void setInvisible(const QString& path, bool invisible);
bool isInvisible(const QString& path);

} // namespace Files
