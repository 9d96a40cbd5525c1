// The reference of the start-up benchmark in a binary of its own, so it loads only what a few lines of Qt
// need: a main window with a plain-text transcript and a line edit, and a network access manager. Started by
// bench_startup with "--t0=<ns>"; its start-up has settled at its first idle with the window shown.
#include "support/StartupProbe.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    const qint64 startedNs = bench::startedArgument(argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Minimal"));
    QMainWindow window;
    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    auto* transcript = new QPlainTextEdit(central);
    transcript->setReadOnly(true);
    layout->addWidget(transcript);
    layout->addWidget(new QLineEdit(central));
    window.setCentralWidget(central);
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(276, 295);
    new QNetworkAccessManager(&window);
    window.show();

    bench::StartupProbe probe;
    probe.watch(&window, startedNs, [] { return true; });
    QApplication::exec();
    return probe.report();
}
