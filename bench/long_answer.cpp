// How a long chat answer reaches the conversation field. One-line answers of 1, 4 and 15 MiB, 15 MiB of
// ordinary words (a paragraph every few hundred characters) and 15 MiB of words on one line go through the
// main window as a real exchange; an 8 MiB one-line chat is opened with File > Load Chat. For each case the
// longest time the event loop went without a turn, from Send (or Load) until the answer is shown and has
// been scrolled to its end, its middle, its start and through it; and how much the resident memory grew per byte of
// answer, at its peak and once shown. No stall should pass 0.5 s; the 15 MiB answers and the 8 MiB chat come
// near it or just over, since the whole text is decoded, stored and counted in the turn it arrives.
#include "MainWindowChat.h"

#include "app/App.h"
#include "conversations/ConversationsGlobals.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/TranscriptView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype MiB = 1024 * 1024;

bool layingOut(QPlainTextEdit* field)
{
    auto* view = qobject_cast<TranscriptView*>(field);
    return view && view->isLayingOut();
}

qint64 residentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// What is held, not what the allocator keeps for later.
qint64 heldBytes()
{
    malloc_trim(0);
    return residentBytes();
}

// `length` characters with no space and no line break.
QByteArray oneLine(qsizetype length)
{
    const QByteArray alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/";
    QByteArray text = alphabet.repeated(length / alphabet.size() + 1);
    text.truncate(length);
    return text;
}

// `length` characters of prose; a JSON-escaped line break every `paragraph` characters (0: none).
QByteArray words(qsizetype length, qsizetype paragraph)
{
    const QByteArray sentence = "The answer goes on in ordinary words, sentence after sentence. ";
    QByteArray text;
    text.reserve(length + 2 * sentence.size());
    qsizetype sinceBreak = 0;
    while (text.size() < length) {
        text += sentence;
        sinceBreak += sentence.size();
        if (paragraph > 0 && sinceBreak >= paragraph) {
            text += "\\n";
            sinceBreak = 0;
        }
    }
    text.truncate(length);
    if (text.endsWith('\\'))
        text.chop(1);
    return text;
}

QByteArray document(const QByteArray& content)
{
    return R"({"id":"c1","object":"chat.completion","choices":[{"index":0,"message":{"role":"assistant","content":")" +
           content + R"("},"finish_reason":"stop"}]})";
}

// Watches the event loop from a fine timer: the longest gap between two of its turns, and the highest resident
// memory seen.
class LoopWatch {
public:
    LoopWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_last = 0;
        m_peak = residentBytes();
        m_timer.start();
    }

    qint64 longestStallMs()
    {
        tick();
        return m_longest;
    }
    qint64 peakBytes() const { return m_peak; }

    // Pumps events for `ms`, or until `done` holds when given; false if the deadline passed first.
    static bool pump(qint64 ms, const std::function<bool()>& done = {})
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (done && done())
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        return !done;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        m_peak = std::max(m_peak, residentBytes());
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_peak = 0;
};

struct Figures {
    bool ok = false;
    qint64 stallMs = 0;
    double peakPerByte = 0;
    double heldPerByte = 0;
    double seconds = 0;
};

// Scrolls the field to its end, its middle and its start, then through it in twenty steps, as a reader would.
void browse(QPlainTextEdit* field)
{
    QScrollBar* bar = field->verticalScrollBar();
    for (const double at : {1.0, 0.5, 0.0}) {
        bar->setValue(int(bar->maximum() * at));
        LoopWatch::pump(300);
    }
    for (int step = 1; step <= 20; ++step) {
        bar->setValue(int(bar->maximum() * (step / 20.0)));
        LoopWatch::pump(50);
    }
}

// Sends one prompt answered with `content` and watches until it is shown and browsed.
Figures answer(const QByteArray& content, qsizetype answerBytes)
{
    bench::MainWindowChat chat(document("Warming up."));
    QPlainTextEdit* field = MainWin::instance().ConversationField;
    Figures f;
    if (!chat.exchange(u"A first question"_s))
        return f;
    QByteArray body = document(content);
    chat.answerNextWith(body);
    body.clear();
    LoopWatch::pump(200);
    const qint64 before = heldBytes();
    QElapsedTimer elapsed;
    elapsed.start();
    {
        LoopWatch watch;
        f.ok = chat.exchange(u"And now a long one"_s, 900'000) &&
               LoopWatch::pump(900'000, [field] { return !layingOut(field); });
        LoopWatch::pump(500);
        browse(field);
        f.stallMs = watch.longestStallMs();
        f.peakPerByte = double(watch.peakBytes() - before) / double(answerBytes);
    }
    f.seconds = elapsed.elapsed() / 1000.0;
    f.heldPerByte = double(heldBytes() - before) / double(answerBytes);
    return f;
}

// Opens a saved chat of `content` through File > Load Chat and watches until it is shown and browsed.
Figures loadChat(const QByteArray& content)
{
    bench::MainWindowChat chat(document("Warming up."));
    QPlainTextEdit* field = MainWin::instance().ConversationField;
    Figures f;
    if (!chat.exchange(u"A first question"_s))
        return f;
    const QString path = chat.tempFolder() + u"/long chat.txt"_s;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return f;
        file.write("---------------------------------\r\nOrvane Chat: 15/12/2026 15:30:00\r\n"
                   "---------------------------------\r\n\r\nYou:    \rA question\r\rChatGPT:    \r");
        file.write(content);
        file.write("\r\r");
    }
    const FileDialogs::Answerer previous =
        FileDialogs::setAnswerer([path](const FileDialogs::Request&) { return path; });
    LoopWatch::pump(200);
    const qint64 before = heldBytes();
    QElapsedTimer elapsed;
    elapsed.start();
    {
        LoopWatch watch;
        QTimer::singleShot(0, [] { Globals::LoadSavedChat(); });
        f.ok = LoopWatch::pump(900'000, [field, &content] {
            return Globals::ConversationHistory.size() > content.size() && !layingOut(field);
        });
        LoopWatch::pump(500);
        browse(field);
        f.stallMs = watch.longestStallMs();
        f.peakPerByte = double(watch.peakBytes() - before) / double(content.size());
    }
    f.seconds = elapsed.elapsed() / 1000.0;
    f.heldPerByte = double(heldBytes() - before) / double(content.size());
    FileDialogs::setAnswerer(previous);
    return f;
}

void report(const char* name, const Figures& f)
{
    if (!f.ok) {
        std::printf("%-34s  did not finish\n", name);
        return;
    }
    std::printf("%-34s  %10lld  %12.1f  %12.1f  %8.1f%s\n", name, static_cast<long long>(f.stallMs), f.peakPerByte,
                f.heldPerByte, f.seconds, f.stallMs > 500 ? "  STALL" : "");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(u"Orvane"_s);
    App orvane;
    {
        // Fonts, plugins and the network stack load with the first exchange: not part of any figure.
        bench::MainWindowChat chat(document("Warming up."));
        chat.exchange(u"Hello"_s);
    }
    // An argument picks the cases whose names contain it.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto run = [&only](const char* name, const std::function<Figures()>& measure) {
        if (QString::fromUtf8(name).contains(only))
            report(name, measure());
    };
    std::printf("%-34s  %10s  %12s  %12s  %8s\n", "case", "stall ms", "peak B/B", "held B/B", "total s");
    run("answer, 1 MiB on one line", [] { return answer(oneLine(MiB), MiB); });
    run("answer, 4 MiB on one line", [] { return answer(oneLine(4 * MiB), 4 * MiB); });
    run("answer, 15 MiB on one line", [] { return answer(oneLine(15 * MiB), 15 * MiB); });
    run("answer, 15 MiB of words", [] { return answer(words(15 * MiB, 600), 15 * MiB); });
    run("answer, 15 MiB of words, one line", [] { return answer(words(15 * MiB, 0), 15 * MiB); });
    run("Load Chat, 8 MiB on one line", [] { return loadChat(oneLine(8 * MiB - 4096)); });
    return 0;
}
