#include "app/App.h"
#include "app/MainWin.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Window.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

QString& fatalError()
{
    static QString reason;
    return reason;
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return u"an unknown error"_s;
    }
}

// An error that escapes to the top ends the event loop; main reports it once the loop is over.
class OrvaneApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (fatalError().isEmpty())
                fatalError() = describe(std::current_exception());
            QCoreApplication::exit(1);
            return false;
        }
    }
};

int reportFatal(const QString& reason)
{
    const QString text = u"Orvane has to quit because of an unexpected error:\n\n"_s + reason;
    std::fprintf(stderr, "%s\n", qPrintable(text));
    // Nothing else may run now: no window is left and the program's own loop is over.
    WindowRegistry::destroyAll();
    QMessageBox box(QMessageBox::Critical, u"Orvane"_s, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    OrvaneApplication application(argc, argv);
    QApplication::setApplicationName(u"Orvane"_s);
    Fonts::registerSubstitutions();

    int result = 0;
    {
        App app;
        app.quitOnSignals(true);
        app.retryFailedWrites(true);
        try {
            MainWin::instance();
            // Runs before any timer, thread or user event: those need the loop, which starts below.
            App::instance().Event_Open();
            result = QApplication::exec();
        } catch (...) {
            fatalError() = describe(std::current_exception());
        }
        if (!fatalError().isEmpty())
            result = reportFatal(fatalError());
        WindowRegistry::destroyAll();
    }
    return result;
}
