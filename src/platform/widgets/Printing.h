#pragma once

#include "platform/widgets/NotInCores.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class QFont;
class QPaintDevice;
class QSizeF;
class QWidget;

// Printing text: page setup on fresh printer settings, then the printer opened without a print dialog.
namespace Printing {

enum class Outcome { Printed, Cancelled, OpenFailed };

// Prints `crText` (CR line ends) in `font`: the first line's baseline 100 points from the paper's top left,
// long lines wrapped at the printable width, further pages as the text needs. Where no printer is set up,
// a PDF file that the user names stands in for one.
Outcome PrintText(QWidget* parent, const QString& crText, const QFont& font);

// Where each line goes: the page (from 0), its baseline's left end and its text, in `device` pixels.
struct Line {
    int page;
    QPointF baseline;
    QString text;
};
// The layout PrintText draws, for a page of `pageSize` device pixels (the device gives the resolution and
// the font's metrics).
QList<Line> LayoutText(const QString& crText, const QFont& font, QPaintDevice* device, const QSizeF& pageSize);

// Test seam: while set, it stands for the page-setup dialog: nothing when the user cancels, else the PDF
// file to print into.
using PageSetup = std::function<std::optional<QString>()>;
PageSetup setPageSetup(PageSetup pageSetup);

} // namespace Printing
