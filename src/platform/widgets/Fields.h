#pragma once

#include "platform/widgets/NotInCores.h"

#include <QString>

class QPlainTextEdit;
class QWidget;

// Stored text uses CR line ends, Qt widgets use LF: every read and write of a field goes through these.
// The mapping is one character for one, so lengths and positions stay equal.
namespace Ui {

void SetText(QWidget* field, const QString& crText);
QString Text(const QWidget* field);

QString toFieldText(QString crText);
QString fromFieldText(QString lfText);

// Caret and scroll positions past the end of the text mean the end.
void SetCaret(QWidget* field, qsizetype position);

// A number for what a multi-line field holds now: any edit of its text, by these helpers or anything else,
// gives it a new one, and no two fields share one. A transcript view's later slices are no edit: their text
// was given before.
quint64 TextStamp(QPlainTextEdit* field);
// Adds CR text at the end of a multi-line field in one edit, converting only that text, and leaves the field
// as SetText with the whole text would: caret and view at the start, nothing to undo.
void AppendText(QPlainTextEdit* field, QStringView crText);

} // namespace Ui
