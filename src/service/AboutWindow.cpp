/*
 * Builds the fixed-size About window and fills it with controls. Each control is placed at its
 * design frame in content coordinates, and `text()` gives it a plain caption and a text colour.
 * Two underlined labels open the maker's web pages on mouse down. When `instance()` creates the
 * window it runs `Event_Open` first, which sets the fonts, theme, language and version text, and
 * then `ApplyCurrentState`. The window also owns a `CoopThread` whose run fetches the remote token
 * file on a socket owned by the application, stores the token in `Globals`, announces it and then
 * reports done.
 */
#include "service/AboutWindow.h"

#include "platform/widgets/Pictures.h"
#include "appearance/AppearanceGlobals.h"
#include "chat/RequestSockets.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Fonts.h"
#include "platform/ServiceEndpoints.h"
#include "platform/Text.h"
#include "platform/widgets/WebPages.h"
#include "service/ServiceGlobals.h"
#include "service/core/AllowanceReset.h"
#include "state/Globals.h"
#include "state/Version.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// Text colour shared by the two underlined link labels, the publisher link and the terms-of-use
// link.
const QColor LINK(7, 15, 255);

// The link labels ask for the underlined variant; every other caption uses the plain font at the
// given pixel size.
QFont chicago(int pixels, bool underline = false)
{
    QFont font = Fonts::font(u"Chicago"_s, pixels);
    font.setUnderline(underline);
    return font;
}

// Plain-text format means a caption is never parsed as rich text. The colour goes into the label's
// own palette, and the label is returned so the call wraps `place(...)` directly.
template <class Label> Label* text(Label* label, const QString& caption, const QColor& colour)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Read again at the start of each fetch, so `setTokenFetchTimeoutForTests` affects only fetches
// started after it is called.
std::chrono::milliseconds s_tokenFetchTimeout = allowancereset::TokenFetchTimeout;

QString credit() { return u"Made with care for the Mac."_s; }
QString creditSlovenian() { return u"Narejeno s skrbjo za Mac."_s; }

} // namespace

// Minimum and maximum content sizes both equal the design size of 365×155, so the window can't be
// resized. The back colour is set here but the has-back-colour flag is not turned on, so the
// colour is only kept.
AboutWindow::AboutWindow() : Window<AboutWindow>({365, 155})
{
    setObjectName(u"AboutWindow"_s);
    setAnswersSharedCommands(true);
    setWindowTitle(u"About"_s);
    setCarriesMenuBar(true);
    setCloseButtonOnly();
    setContentMinimumSize({365, 155});
    setContentMaximumSize({365, 155});
    setBackColor(QColor(0, 0, 0));
    QWidget* c = content();
    const QColor black(0, 0, 0);

    AppTitle = text(place(new QLabel(c), u"AppTitle"_s, {160, 14, 93, 24}, chicago(16)), u"Orvane"_s, black);
    // Starts empty; `Event_Open` writes the version into it.
    AboutVersionLabel = text(place(new QLabel(c), u"AboutVersionLabel"_s, {246, 18, 57, 20}, chicago(9)), {}, black);
    AboutText = text(place(new QLabel(c), u"AboutText"_s, {160, 103, 190, 20}, chicago(12)), credit(), black);
    // The link's caption is the authority of the maker's page address, the same address
    // `AboutPublisherLink_MouseDown` opens.
    const QUrl site(ServiceEndpoints::makerWebPage({}));
    AboutPublisherLink = text(place(new EventLabel(c), u"AboutPublisherLink"_s, {160, 58, 190, 20}, chicago(9, true)),
                              site.authority(), LINK);
    Copyright = text(place(new QLabel(c), u"Copyright"_s, {160, 43, 190, 20}, chicago(12)),
                     u"\u00a9 2026 BrackwellSoftware"_s, black);
    Other = text(place(new EventLabel(c), u"Other"_s, {160, 122, 197, 20}, chicago(9)), u"orvane.brackwellsoftware"_s,
                 black);
    AppIconAboutMenu = place(new QLabel(c), u"AppIconAboutMenu"_s, {20, 9, 128, 128});
    AppIconAboutMenu->setPixmap(Pictures::Brackwell2026128());
    AppIconAboutMenu->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Separator1 = place(new QFrame(c), u"Separator1"_s, {160, 90, 185, 4});
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    TermsOfUseLink = text(place(new EventLabel(c), u"TermsOfUseLink"_s, {160, 73, 190, 20}, chicago(9, true)),
                          u"Terms of use"_s, LINK);
    // Created here but not started; its run is `RemoteTokenRequestThread_Run`, which is given the
    // thread's `done` callback.
    RemoteTokenRequestThread =
        new CoopThread(this, [this](CoopThread::Done done) { RemoteTokenRequestThread_Run(std::move(done)); });
    RemoteTokenRequestThread->setObjectName(u"RemoteTokenRequestThread"_s);

    // Each link's mouse-down handler returns false, as do all three handlers below.
    AboutPublisherLink->onMouseDown = [this] { return AboutPublisherLink_MouseDown(); };
    TermsOfUseLink->onMouseDown = [this] { return TermsOfUseLink_MouseDown(); };
    Other->onMouseDown = [this] { return Other_MouseDown(); };
}

// Fonts and theme are set before the language step. Only a non-English language runs
// `HandleLanguage`, and the version caption is always written last as "UB v" followed by the
// version text.
void AboutWindow::Event_Open()
{
    Globals::SetDefaultFonts();
    Globals::RefreshTheme(Globals::CurrentTheme);
    if (!Text::equals(Globals::Language, u"English"_s))
        HandleLanguage();
    AboutVersionLabel->setText(u"UB v"_s + Version::Text);
}

void AboutWindow::ApplyCurrentState() { Globals::ApplyAppearance(*this, appearance::WindowId::AboutWindow); }

// Only Slovenian changes anything, namely the title and the credit line; any other non-English
// language keeps the English captions.
void AboutWindow::HandleLanguage()
{
    if (!Text::equals(Globals::Language, u"Slovenian"_s))
        return;
    setWindowTitle(u"O programu"_s);
    AboutText->setText(creditSlovenian());
}

// Ctrl+W closes the window, yet the key is still reported as unhandled.
bool AboutWindow::Event_KeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier))
        close();
    return false;
}

bool AboutWindow::AboutPublisherLink_MouseDown()
{
    WebPages::openAddress(ServiceEndpoints::makerWebPage({}));
    return false;
}

bool AboutWindow::TermsOfUseLink_MouseDown()
{
    WebPages::openAddress(ServiceEndpoints::makerWebPage(u"orvane/terms"_s));
    return false;
}

bool AboutWindow::Other_MouseDown() { return false; }

void AboutWindow::setTokenFetchTimeoutForTests(std::chrono::milliseconds timeout) { s_tokenFetchTimeout = timeout; }

// The token counts only when the whole file arrived with status 200; anything else leaves no token. The
// fetch belongs to the application, not to this window: closing the window doesn't lose its answer.
void AboutWindow::RemoteTokenRequestThread_Run(CoopThread::Done done)
{
    // The socket and the callback's context are both the application object, so deleting this
    // window cancels neither the request nor its answer.
    auto* socket = new MyHTTPSocket(qApp);
    // The request kind is set before the request goes out.
    Globals::RequestType = RequestKind::TokenPw;
    socket->getWithTimeout(ServiceEndpoints::remoteTokenFile(), s_tokenFetchTimeout, qApp,
                           [socket, done = std::move(done)](const TimedGetResult& result) {
                               // `deleteLater` defers the deletion, because the socket is still
                               // running this callback.
                               socket->deleteLater();
                               // `tokenFrom` decides from the whole result whether a token came;
                               // the listener is told next and `done` is called last, so the
                               // thread finishes only after the token is stored.
                               Globals::RemoteTokenPW = allowancereset::tokenFrom(result);
                               Globals::RemoteImageTokenPWReady();
                               done();
                           });
}
