#pragma once

#include <QString>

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

} // namespace Ui
