#include "platform/widgets/MessageBox.h"

#include "platform/Text.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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
ConfirmSink& confirmSink()
{
    static ConfirmSink sink;
    return sink;
}
QString shownText(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(QChar(u'\r'), QChar(u'\n'));
    return text;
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
    auto* box =
        new QMessageBox(QMessageBox::NoIcon, QCoreApplication::applicationName(), shownText(text), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText); // server text must never render as rich text
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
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

MessageSink setMessageSink(MessageSink sink) { return std::exchange(messageSink(), std::move(sink)); }

BeepSink setBeepSink(BeepSink sink) { return std::exchange(beepSink(), std::move(sink)); }

void Confirm(const QString& text, const QString& confirmCaption, std::function<void()> onConfirm)
{
    if (confirmSink()) {
        if (confirmSink()(text))
            onConfirm();
        return;
    }
    if (messageSink()) {
        messageSink()(text);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), shownText(text));
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* confirm = box->addButton(confirmCaption, QMessageBox::DestructiveRole);
    box->setDefaultButton(box->addButton(QMessageBox::Cancel));
    QObject::connect(box, &QMessageBox::finished, box, [box, confirm, onConfirm = std::move(onConfirm)] {
        if (box->clickedButton() == confirm)
            onConfirm();
    });
    box->open();
}

ConfirmSink setConfirmSink(ConfirmSink sink) { return std::exchange(confirmSink(), std::move(sink)); }

} // namespace Ui
