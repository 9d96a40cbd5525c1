#include "platform/widgets/MessageBox.h"

#include "platform/Text.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QList>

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

namespace {

// Boxes that come one after another are shown one after another: each waits until the one before is closed,
// so none hides another.
struct WaitingBox {
    QString text;
    std::function<void()> then;
};
struct BoxQueue {
    QPointer<QMessageBox> shown;
    QList<WaitingBox> waiting;
};
BoxQueue& boxQueue()
{
    static BoxQueue queue;
    return queue;
}

void showBox(const QString& text, std::function<void()> then)
{
    auto* box =
        new QMessageBox(QMessageBox::NoIcon, QCoreApplication::applicationName(), shownText(text), QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText); // server text must never render as rich text
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    boxQueue().shown = box;
    QObject::connect(box, &QMessageBox::finished, box, [box, then = std::move(then)] {
        BoxQueue& queue = boxQueue();
        if (queue.shown == box)
            queue.shown = nullptr;
        if (then)
            then();
        if (!queue.waiting.isEmpty()) {
            WaitingBox next = queue.waiting.takeFirst();
            showBox(next.text, std::move(next.then));
        }
    });
    box->open();
}

} // namespace

void MsgBox(const QString& fullText) { MsgBox(fullText, {}); }

void MsgBox(const QString& fullText, std::function<void()> then)
{
    // Boxes often carry a server's text: cut before any layout.
    const QString text = Text::shortened(fullText);
    if (messageSink()) {
        messageSink()(text);
        if (then)
            then();
        return;
    }
    BoxQueue& queue = boxQueue();
    if (queue.shown && queue.shown->isVisible()) {
        queue.waiting.append({text, std::move(then)});
        return;
    }
    showBox(text, std::move(then));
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
