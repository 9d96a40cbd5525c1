/*
 * Tests the printing helpers: LayoutText turns text into lines, each with a page number and a
 * baseline, for a given device and page size, and PrintText passes text through a page-setup step
 * that returns a PDF path or nothing. The helpers build a 72-dpi Letter page and a fixed 12-point
 * font, write long paragraphs, and count the pages in the PDF that was written. Each test sets its
 * own page setup, and TearDown resets it so that one test's choice does not carry into the next.
 */
#include "platform/widgets/Printing.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// US Letter at 72 dpi: one device pixel is one point.
QImage letterAt72()
{
    QImage page(612, 792, QImage::Format_RGB32);
    // 2835 dots per metre is about 72 dots per inch (2835 / 39.37 ≈ 72), so layout coordinates
    // read directly as points.
    page.setDotsPerMeterX(2835);
    page.setDotsPerMeterY(2835);
    return page;
}

QFont printFont()
{
    QFont font(u"DejaVu Sans"_s);
    font.setPointSizeF(12);
    return font;
}

QString longParagraph(int words)
{
    QStringList list;
    for (int i = 0; i < words; ++i)
        list.append(u"word%1"_s.arg(i));
    return list.join(u' ');
}

int pdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The trailing line break keeps a page-tree entry such as "/Type /Pages" from being counted as
    // a page.
    return int(file.readAll().count("/Type /Page\n"));
}

class PrintingTest : public ::testing::Test {
protected:
    void TearDown() override { Printing::setPageSetup({}); }
    QTemporaryDir dir;
};

} // namespace

// The first baseline stands 100 points from the top left; a long paragraph wraps inside the right margin;
// lines go on to further pages, each starting at the same place; no character is lost.
TEST_F(PrintingTest, LayoutWrapsAndPages)
{
    QImage page = letterAt72();
    const QFont font = printFont();
    const QString text = u"You:    \r"_s + longParagraph(3000) + u"\r\rAI:    \rshort"_s;
    const QList<Printing::Line> lines = Printing::LayoutText(text, font, &page, page.size());

    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().baseline, QPointF(100, 100));
    EXPECT_EQ(lines.first().text, u"You:    "_s);
    const QFontMetricsF metrics(font, &page);
    QString joined;
    int pages = 1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        EXPECT_EQ(line.baseline.x(), 100);
        // The right edge is 612 minus the 100-point left position and the 72-point margin, so 440
        // points, with half a point allowed for rounding; trailing spaces are trimmed because they
        // may run past the margin.
        EXPECT_LE(metrics.horizontalAdvance(line.text.trimmed()), 612 - 100 - 72 + 0.5) << i;
        // A line's descent must end above the 72-point bottom margin, at 720.
        EXPECT_LE(line.baseline.y() + metrics.descent(), 792 - 72) << i;
        if (i > 0 && line.page != lines[i - 1].page) {
            EXPECT_EQ(line.page, lines[i - 1].page + 1);
            EXPECT_EQ(line.baseline.y(), 100);
            ++pages;
        }
        joined += line.text;
    }
    EXPECT_GT(pages, 2);
    // Spaces and paragraph breaks are removed before comparing, because lines may break at either
    // without keeping them.
    EXPECT_EQ(joined.remove(u' '), QString(text).remove(u' ').remove(u'\r'));
    EXPECT_EQ(lines.last().text, u"short"_s);
}

TEST_F(PrintingTest, PrintsToThePdfOfThePageSetup)
{
    const struct {
        const char* name;
        QString text;
        bool many;
    } cases[] = {
        {"short", u"You:    \rhello\r\r"_s, false},
        {"long", longParagraph(4000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir.filePath(QString::fromLatin1(c.name) + u".pdf"_s);
        Printing::setPageSetup([pdf] { return std::optional<QString>(pdf); });
        EXPECT_EQ(Printing::PrintText(nullptr, c.text, printFont()), Printing::Outcome::Printed);
        const int pages = pdfPages(pdf);
        if (c.many) {
            EXPECT_GT(pages, 1);
        } else {
            EXPECT_EQ(pages, 1);
        }
    }
}

TEST_F(PrintingTest, CancelledOrUnopenable)
{
    Printing::setPageSetup([] { return std::optional<QString>(); });
    EXPECT_EQ(Printing::PrintText(nullptr, u"text"_s, printFont()), Printing::Outcome::Cancelled);

    // The folders do not exist, so opening the PDF fails, and no file may be left behind
    // afterwards.
    const QString unwritable = dir.filePath(u"missing/folder/out.pdf"_s);
    Printing::setPageSetup([unwritable] { return std::optional<QString>(unwritable); });
    EXPECT_EQ(Printing::PrintText(nullptr, u"text"_s, printFont()), Printing::Outcome::OpenFailed);
    EXPECT_FALSE(QFile::exists(unwritable));
}
