/*
 * Prints plain text without a print dialog. PrintText first runs setUpPage, which uses the test
 * seam when one is set and otherwise a page-setup dialog, then a file dialog when the printer has
 * no output file. It then opens a QPainter on a high-resolution full-page printer and draws the
 * lines that LayoutText places. LayoutText turns the point constants into device pixels, wraps
 * each CR-separated paragraph with QTextLayout, and gives every line a page number and a baseline.
 * The seam is one function-local static: setPageSetup swaps it, and an empty one means the real
 * dialogs.
 */
#include "platform/widgets/Printing.h"

#include "platform/widgets/FileDialogs.h"

#include <QFontMetricsF>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

namespace Printing {
namespace {

// In points: where the first line starts, and what stays free on the right and at the bottom.
constexpr qreal ORIGIN = 100;
constexpr qreal RIGHT_MARGIN = 72;
constexpr qreal BOTTOM_MARGIN = 72;
constexpr qreal MINIMUM_WIDTH = 72;

// Empty by default, so setUpPage shows the real dialog until a test sets a function here.
PageSetup& pageSetupSeam()
{
    static PageSetup seam;
    return seam;
}

// The page setup the user chose, with a file behind it when there is no printer; false when cancelled.
bool setUpPage(QPrinter& printer, QWidget* parent)
{
    // With a seam set, no dialog appears: nullopt means cancelled, and a name makes the printer
    // write a PDF to that file.
    if (pageSetupSeam()) {
        const std::optional<QString> pdf = pageSetupSeam()();
        if (!pdf)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*pdf);
        return true;
    }
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A PDF printer with no output file would have nowhere to write, so the user names one here;
    // an empty name counts as a cancel.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        const QString pdf =
            FileDialogs::SaveFileName(parent, QStringLiteral("Conversation.pdf"), QStringLiteral("PDF Files (*.pdf)"));
        if (pdf.isEmpty())
            return false;
        printer.setOutputFileName(pdf);
    }
    return true;
}

} // namespace

QList<Line> LayoutText(const QString& crText, const QFont& font, QPaintDevice* device, const QSizeF& pageSize)
{
    // Logical DPI over 72 gives pixels per point: at 1200 dpi this is 16.67, so ORIGIN becomes
    // about 1667 pixels.
    const qreal perPoint = device->logicalDpiY() / 72.0;
    const qreal origin = ORIGIN * perPoint;
    // On a 10200-pixel-wide page at 1200 dpi, the width is 10200 − 1667 − 1200 ≈ 7333. On narrow
    // paper the width never drops below 72 points.
    const qreal width = std::max(pageSize.width() - origin - RIGHT_MARGIN * perPoint, MINIMUM_WIDTH * perPoint);
    const qreal bottom = pageSize.height() - BOTTOM_MARGIN * perPoint;
    const QFontMetricsF metrics(font, device);

    QString text = crText;
    // CRLF must become CR before the lone LFs are replaced, or each CRLF would turn into two
    // separators and leave a blank paragraph between them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    text.replace(QChar(u'\n'), QChar(u'\r'));

    QList<Line> lines;
    int page = 0;
    qreal baseline = origin;
    bool first = true;
    auto place = [&](const QString& part) {
        if (!first) {
            baseline += metrics.lineSpacing();
            // A page always takes at least one line, however small the paper.
            if (baseline + metrics.descent() > bottom && baseline > origin) {
                ++page;
                baseline = origin;
            }
        }
        first = false;
        lines.append({page, QPointF(origin, baseline), part});
    };

    for (const QString& paragraph : text.split(QChar(u'\r'))) {
        // An empty paragraph still takes one line, so blank lines keep their height. An empty
        // crText gives a single blank Line on page 0.
        if (paragraph.isEmpty()) {
            place(QString());
            continue;
        }
        QTextLayout layout(paragraph, font, device);
        QTextOption option;
        // Breaks at word boundaries where it can, and inside a word only when the word is wider
        // than the line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            place(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    return lines;
}

Outcome PrintText(QWidget* parent, const QString& crText, const QFont& font)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!setUpPage(printer, parent))
        return Outcome::Cancelled;
    // With the full page, the painter's origin is the paper's corner, matching fullRectPixels
    // below and the origin measured in LayoutText.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return Outcome::OpenFailed;
    painter.setFont(font);
    const QSizeF page = printer.pageLayout().fullRectPixels(printer.resolution()).size();
    int current = 0;
    for (const Line& line : LayoutText(crText, font, &printer, page)) {
        // Lines come in page order, so this calls newPage once for each page the layout steps to.
        while (current < line.page) {
            printer.newPage();
            ++current;
        }
        painter.drawText(line.baseline, line.text);
    }
    painter.end();
    return Outcome::Printed;
}

// Returns the previous seam so a test can put it back.
PageSetup setPageSetup(PageSetup next) { return std::exchange(pageSetupSeam(), std::move(next)); }

} // namespace Printing
