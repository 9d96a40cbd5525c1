#include "platform/widgets/MessageBox.h"

#include "platform/Text.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QList>
#include <QScreen>

#include <algorithm>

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

// A run of text without a blank longer than this gets a place to break (an invisible zero-width space)
// every so many characters: a box would otherwise take the whole width of a small screen and more.
constexpr qsizetype LONGEST_RUN = 100;

QString breakable(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / LONGEST_RUN);
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > LONGEST_RUN) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

// A box sizes itself to its text when it is shown; a long text would take it, and its buttons, past the
// bottom of the screen. Such a text is shown in part, the whole of it under Show Details (where it scrolls),
// and the box is kept on the screen. Room is left for the details and the window frame.
void keepOnScreen(QMessageBox* box, const QString& text)
{
    const QScreen* screen = box->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int limit = area.height() * 2 / 3;
    int below = 0; // kept free under the box for the details it opens
    if (box->height() > limit) {
        QString head = breakable(text);
        while (box->height() > limit && head.size() > 80) {
            head.truncate(head.size() * 2 / 3);
            if (head.back().isHighSurrogate())
                head.chop(1);
            box->setText(head + QChar(0x2026));
        }
        box->setDetailedText(text);
        below = area.height() - limit;
    }
    const QRect frame = box->frameGeometry();
    const int x = std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
    const int y = std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height() - below));
    box->move(box->pos() + QPoint(x - frame.x(), y - frame.y()));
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
    auto* box = new QMessageBox(QMessageBox::NoIcon, QCoreApplication::applicationName(), breakable(shownText(text)),
                                QMessageBox::Ok);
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
    keepOnScreen(box, shownText(text));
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
    auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), breakable(shownText(text)));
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
    keepOnScreen(box, shownText(text));
}

ConfirmSink setConfirmSink(ConfirmSink sink) { return std::exchange(confirmSink(), std::move(sink)); }

} // namespace Ui
