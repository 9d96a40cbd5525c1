/*
 * Sends each dialog request to the installed answerer when one is set, and otherwise to Qt's
 * static file dialogs opened in the user's documents folder. The answerer lives in a
 * function-local static shared by all three dialogs.
 */
#include "platform/widgets/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace FileDialogs {
namespace {

Answerer& answerer()
{
    static Answerer current;
    return current;
}

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no documents folder or that folder
    // doesn't exist on disk.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

QString SaveFileName(QWidget* parent, const QString& defaultName, const QString& filter)
{
    if (answerer())
        return answerer()({Request::Save, defaultName, filter});
    // The default name is joined to the start folder with "/", so "log.txt" is offered as
    // ".../Documents/log.txt".
    return QFileDialog::getSaveFileName(parent, QString(), startFolder() + QChar(u'/') + defaultName, filter);
}

QString OpenFileName(QWidget* parent, const QString& filter)
{
    if (answerer())
        return answerer()({Request::Open, QString(), filter});
    return QFileDialog::getOpenFileName(parent, QString(), startFolder(), filter);
}

QString ExistingFolder(QWidget* parent)
{
    if (answerer())
        return answerer()({Request::Folder, QString(), QString()});
    return QFileDialog::getExistingDirectory(parent, QString(), startFolder());
}

// Stores the new answerer and returns the old one so a test can restore it. An empty function
// shows real dialogs again.
Answerer setAnswerer(Answerer next) { return std::exchange(answerer(), std::move(next)); }

} // namespace FileDialogs
