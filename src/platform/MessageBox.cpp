/*
 * Shows a message as an application-modal, plain-text box that does not block, or hands it to a
 * test's sink instead. Beeps go to a beep sink in the same way.
 */
#include "platform/MessageBox.h"

#include "platform/Text.h"

#include <QApplication>
#include <QMessageBox>

using namespace Qt::Literals::StringLiterals;

namespace Ui {
namespace {
MessageSink& messageSink()
{
    static MessageSink sink;
    return sink;
}
BeepSink& beepSink()
{
    static BeepSink sink;
    return sink;
}
} // namespace

void MsgBox(const QString& fullText)
{
    // Boxes often carry a server's text: cut before any layout.
    const QString text = Text::shortened(fullText);
    if (messageSink()) {
        messageSink()(text);
        return;
    }
    // Turning CRLF into LF first, and then lone CR into LF, gives one line break per CRLF rather
    // than two.
    QString shown = text;
    shown.replace(u"\r\n"_s, u"\n"_s);
    shown.replace(QChar(u'\r'), QChar(u'\n'));
    auto* box = new QMessageBox(QMessageBox::NoIcon, QCoreApplication::applicationName(), shown, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText); // server text must never render as rich text
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() rather than exec(), so MsgBox returns at once; WA_DeleteOnClose frees the box when it
    // is dismissed.
    box->open();
}

void Beep()
{
    if (beepSink()) {
        beepSink()();
        return;
    }
    QApplication::beep();
}

// Returns the sink that was set before, so a test can put it back.
MessageSink setMessageSink(MessageSink sink) { return std::exchange(messageSink(), std::move(sink)); }

BeepSink setBeepSink(BeepSink sink) { return std::exchange(beepSink(), std::move(sink)); }

} // namespace Ui
