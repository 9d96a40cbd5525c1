// One short exchange side by side with a minimal Qt client, against the same scripted chat server on
// 127.0.0.1 in this process: a 500-character answer. Orvane's exchange is the prompt in the prompt field,
// Return, the request, the answer decoded, recorded, appended and shown; the minimal client's is a line edit,
// Return, a QNetworkAccessManager POST of a QJsonDocument, the reply parsed with QJsonDocument and
// appendPlainText. Exchanges alternate between the two, in pairs. Two figures: Return to the answer shown,
// and Return to the event loop idle again (whatever an exchange leaves for later is counted there).
//
//     bench_exchange [--pairs=N]
#include "app/App.h"

#include "MainWindowChat.h"
#include "support/Interleaved.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QVBoxLayout>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString QUESTION = u"Could you tell me a little more about that, please?"_s;

// The messages a minimal client keeps: the oldest go once their text passes about 4,096 tokens, as
// Orvane's context limit in the fixture.
constexpr qsizetype CONTEXT_CHARACTERS = 4 * 4096;

class MinimalClient : public QMainWindow {
public:
    explicit MinimalClient(QString url) : m_url(std::move(url))
    {
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        transcript = new QPlainTextEdit(central);
        transcript->setReadOnly(true);
        prompt = new QLineEdit(central);
        layout->addWidget(transcript);
        layout->addWidget(prompt);
        setCentralWidget(central);
        resize(276, 295);
        connect(prompt, &QLineEdit::returnPressed, this, &MinimalClient::send);
    }

    QPlainTextEdit* transcript{};
    QLineEdit* prompt{};
    bool answered{false};

private:
    void send()
    {
        const QString question = prompt->text();
        prompt->clear();
        transcript->appendPlainText(u"You: "_s + question);
        m_history.append(QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, question}});
        while (m_history.size() > 1 && historyCharacters() > CONTEXT_CHARACTERS)
            m_history.removeFirst();
        QJsonArray messages{QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, u"You are a helpful assistant."_s}}};
        for (const QJsonValue& message : m_history)
            messages.append(message);
        const QJsonObject body{{u"model"_s, u"gpt-5.6-luna"_s},
                               {u"messages"_s, messages},
                               {u"max_tokens"_s, 1024},
                               {u"temperature"_s, 0.7}};
        QNetworkRequest request{QUrl(m_url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        QNetworkReply* reply = m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
            const QString content = answer[u"choices"_s][0][u"message"_s][u"content"_s].toString();
            m_history.append(QJsonObject{{u"role"_s, u"assistant"_s}, {u"content"_s, content}});
            transcript->appendPlainText(u"ChatGPT: "_s + content);
            answered = true;
        });
    }

    qsizetype historyCharacters() const
    {
        qsizetype total = 0;
        for (const QJsonValue& message : m_history)
            total += message[u"content"_s].toString().size();
        return total;
    }

    QString m_url;
    QNetworkAccessManager m_network;
    QJsonArray m_history;
};

// Pumps events until nothing is left for this turn: a zero timer posted now fires once everything queued
// before it has run.
void settle()
{
    bool done = false;
    QTimer::singleShot(0, [&done] { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

struct Times {
    double shownMs{-1};
    double idleMs{-1};
};

Times orvaneExchange(bench::MainWindowChat& chat)
{
    QElapsedTimer clock;
    clock.start();
    if (!chat.exchange(QUESTION))
        return {};
    const double shown = double(clock.nsecsElapsed()) / 1e6;
    settle();
    return {shown, double(clock.nsecsElapsed()) / 1e6};
}

Times minimalExchange(MinimalClient& client)
{
    QElapsedTimer clock;
    clock.start();
    client.answered = false;
    client.prompt->setText(QUESTION);
    QTest::keyClick(client.prompt, Qt::Key_Return);
    QDeadlineTimer deadline(60'000);
    while (!client.answered) {
        if (deadline.hasExpired())
            return {};
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    const double shown = double(clock.nsecsElapsed()) / 1e6;
    settle();
    return {shown, double(clock.nsecsElapsed()) / 1e6};
}

} // namespace

int main(int argc, char** argv)
{
    const int pairs = bench::pairsArgument(argc, argv, 300);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(u"Orvane"_s);
    App orvane;
    bench::MainWindowChat chat(bench::answerDocument(500));
    MinimalClient minimal(chat.chatUrl());
    minimal.show();
    // The first exchanges of a run load fonts, plugins and the network stack: not part of any figure.
    for (int i = 0; i < 20; ++i) {
        orvaneExchange(chat);
        minimalExchange(minimal);
    }
    bench::Pairs shown, idle;
    for (int i = 0; i < pairs; ++i) {
        Times ours, reference;
        if (i % 2 == 0) {
            ours = orvaneExchange(chat);
            reference = minimalExchange(minimal);
        } else {
            reference = minimalExchange(minimal);
            ours = orvaneExchange(chat);
        }
        if (ours.shownMs < 0 || reference.shownMs < 0) {
            std::fprintf(stderr, "exchange: no answer\n");
            return 1;
        }
        shown.add(ours.shownMs, reference.shownMs);
        idle.add(ours.idleMs, reference.idleMs);
    }
    shown.print("short exchange, Return to the answer shown", "ms");
    idle.print("short exchange, Return to the loop idle again", "ms");
    return 0;
}
