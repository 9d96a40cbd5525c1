// Opening a web address the second way: a tiny redirect page in our private temporary folder, opened as
// a document.
#include "service/WebPage.h"

#include "platform/BackgroundWrites.h"
#include "platform/Files.h"
#include "platform/widgets/MessageBox.h"
#include "platform/Paths.h"
#include "platform/widgets/WebPages.h"
#include "service/ServiceGlobals.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace service {
namespace {

bool isHidden(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

QString redirectPage(const QString& address)
{
    QString escaped;
    escaped.reserve(address.size());
    for (const QChar c : address) {
        switch (c.unicode()) {
        case u'&':
            escaped += u"&amp;"_s;
            break;
        case u'<':
            escaped += u"&lt;"_s;
            break;
        case u'>':
            escaped += u"&gt;"_s;
            break;
        case u'"':
            escaped += u"&quot;"_s;
            break;
        case u'\'':
            escaped += u"&#39;"_s;
            break;
        default:
            // Control and format characters (an ESC, a line break, a direction override) have no business in
            // an address: percent-encoded, they can't steer whatever shows or follows the page.
            if (isHidden(c))
                escaped += QString::fromLatin1(QString(c).toUtf8().toPercentEncoding());
            else
                escaped += c;
        }
    }
    return u"<html><head><meta http-equiv='refresh' content='0;URL="_s + escaped + u"'></head><body></body></html>"_s;
}

} // namespace service

namespace Globals {

// Only web addresses are opened: the page would otherwise send the browser to whatever a remote file
// named.
void OpenUrl(const QString& address, const QString& fileName)
{
    if (!WebPages::isWebAddress(address))
        return;
    const QString page = service::redirectPage(address);

    const QString folder = Paths::privateTemporaryFolder();
    // The name comes from the caller; it must stay a plain name inside our folder.
    if (folder.isEmpty() || fileName.isEmpty() || fileName.contains(u'/') || fileName == u"."_s ||
        fileName == u".."_s) {
        Ui::MsgBox(u"Error: Could not create temporary file."_s);
        return;
    }
    const QString path = QDir(folder).filePath(fileName);
    // Written behind the window (a flush to disk can take seconds), and opened once it is there.
    BackgroundWrites::run(
        {path},
        [path, bytes = page.toUtf8()] {
            QString reason = Files::writeAtomically(path, bytes);
            if (reason.isEmpty())
                Files::setTypeAndCreator(path, "TEXT"_ba, "MSIE"_ba);
            return reason;
        },
        QCoreApplication::instance(),
        [path](const QString& reason) {
            if (!reason.isEmpty()) {
                Ui::MsgBox(u"Error: Could not create text file."_s);
                return;
            }
            WebPages::openDocument(path);
        });
}

} // namespace Globals
