#pragma once

#include "platform/widgets/NotInCores.h"

#include <QString>

#include <functional>

class QWidget;

// The platform's file dialogs. Each waits for the user (a dialog of its own) and returns the chosen path,
// or "" when the user cancels.
namespace FileDialogs {

// `defaultName` is offered in the user's documents folder; `filter` as Qt writes it:
// "Text Files (*.txt);;All Files (*)".
QString SaveFileName(QWidget* parent, const QString& defaultName, const QString& filter);
QString OpenFileName(QWidget* parent, const QString& filter);
QString ExistingFolder(QWidget* parent);

// Test seam: while set, every dialog is answered by this instead of being shown.
struct Request {
    enum Kind { Save, Open, Folder } kind;
    QString defaultName;
    QString filter;
};
using Answerer = std::function<QString(const Request&)>;
// Returns the answerer it replaces.
Answerer setAnswerer(Answerer answerer);

} // namespace FileDialogs
