/*
 * Keeps every service address in one function-local State shared by current(), ScopedOverride and
 * the problem reporter. current() returns a live override first; otherwise it returns the settings
 * file's addresses, read again only when the settings path changes. load reads the file and hands
 * its text to parseSettings over the defaults. Every unusable line becomes one CR-separated
 * message for the reporter, or the log when none is set. parseSettings applies the two host keys
 * first and single keys after, so a single key wins wherever its line stands.
 */
#include "platform/ServiceEndpoints.h"

#include "platform/ConfigLines.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <QUrl>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace ServiceEndpoints {
namespace {

struct State {
    // Set only while a ScopedOverride lives; current() returns it without looking at the file.
    std::optional<Addresses> override;
    QString loadedFrom; // the settings path `loaded` was read for
    Addresses loaded;
    ProblemReporter reporter;
};

State& state()
{
    static State s;
    return s;
}

QString withoutTrailingSlash(QString host)
{
    while (host.endsWith(u'/'))
        host.chop(1);
    return host;
}

// A value is usable only when Http::requestUrl accepts it; an empty value fails like any other.
bool isHttpAddress(const QString& value) { return Http::requestUrl(value, false).has_value(); }

// Maps a settings key, compared ignoring case, to the Addresses member it sets through a pointer
// to member; the two host keys are not here because they fill several members at once.
struct Field {
    const char* key;
    QString Addresses::*member;
};

const Field FIELDS[] = {
    {"chatProxy", &Addresses::chatProxy},     {"imageProxy", &Addresses::imageProxy},
    {"imageTest", &Addresses::imageTest},     {"usageAlert", &Addresses::usageAlert},
    {"serverDate", &Addresses::serverDate},   {"httpsProbe", &Addresses::httpsProbe},
    {"noticeFile", &Addresses::noticeFile},   {"remoteTokenFile", &Addresses::remoteTokenFile},
    {"fundingPage", &Addresses::fundingPage},
};

void report(const QString& text)
{
    // With no reporter the CRs become newlines, so the log shows one problem per line.
    if (const ProblemReporter& reporter = state().reporter)
        reporter(text);
    else
        qWarning("%s", qPrintable(QString(text).replace(u'\r', u'\n')));
}

Addresses load(const QString& path)
{
    // A dozen address lines: anything larger is not such a file. It is the user's own: a link to it is followed.
    const Files::WholeFile file = Files::readWholeFile(path, 64 * 1024, Files::Links::Follow);
    // A missing file is the usual case: defaults, and nothing reported.
    if (!file.exists)
        return defaults();
    QStringList problems;
    Addresses addresses = defaults();
    // A file that exists but can't be read keeps the defaults and reports the read error.
    if (file.bytes)
        addresses = detail::parseSettings(QString::fromUtf8(*file.bytes), defaults(), &problems);
    else
        problems.append(u"The file could not be read: "_s + file.error + u"."_s);
    if (!problems.isEmpty())
        report(u"Some service addresses in \""_s + path + u"\" could not be used:\r\r"_s + problems.join(u'\r'));
    return addresses;
}

} // namespace

Addresses forHosts(const QString& proxyHost, const QString& webHost)
{
    const QString proxy = withoutTrailingSlash(proxyHost);
    const QString web = withoutTrailingSlash(webHost);
    QString secureProxy = proxy;
    if (Text::startsWith(secureProxy, u"http://"_s))
        secureProxy.replace(0, 7, u"https://"_s);
    Addresses a;
    a.chatProxy = proxy + QLatin1StringView(ServicePaths::ChatProxy);
    a.imageProxy = proxy + QLatin1StringView(ServicePaths::ImageProxy);
    a.imageTest = proxy + QLatin1StringView(ServicePaths::ImageTest);
    a.usageAlert = proxy + QLatin1StringView(ServicePaths::UsageAlert);
    a.serverDate = proxy + QLatin1StringView(ServicePaths::ServerDate);
    a.httpsProbe = secureProxy + QLatin1StringView(ServicePaths::HttpsProbe);
    a.noticeFile = web + QLatin1StringView(ServicePaths::NoticeFile);
    a.remoteTokenFile = web + QLatin1StringView(ServicePaths::RemoteTokenFile);
    a.fundingPage = web + QLatin1StringView(ServicePaths::FundingPage);
    return a;
}

Addresses defaults()
{
    const QString local = u"http://127.0.0.1:"_s + QString::number(DefaultPort);
    return forHosts(local, local);
}

QString makerWebPage(const QString& path)
{
    const QUrl notice(noticeFile());
    QUrl page;
    page.setScheme(notice.scheme());
    page.setHost(notice.host());
    page.setPort(notice.port());
    page.setPath(u"/"_s + path);
    return page.toString();
}

QString settingsFilePath() { return Paths::preferencesFolder() + u"/orvane-services.conf"_s; }

const Addresses& current()
{
    State& s = state();
    if (s.override)
        return *s.override;
    const QString path = settingsFilePath();
    // A missing or faulty file is not read again at each call, so its problems are reported once
    // per settings path.
    if (s.loadedFrom != path) {
        s.loadedFrom = path;
        s.loaded = load(path);
    }
    return s.loaded;
}

namespace detail {

Addresses parseSettings(const QString& text, const Addresses& base, QStringList* problems)
{
    // Problems are found in three passes; they are told in the order of the lines.
    QList<std::pair<int, QString>> found;
    // Each problem keeps its line number so the sort at the end can order them.
    const auto problem = [&found](int line, const QString& what) {
        found.append({line, u"line %1: "_s.arg(line) + what});
    };
    QList<ConfigLines::Line> entries;
    for (const ConfigLines::Line& line : ConfigLines::parse(text)) {
        if (line.hasEquals)
            entries.append(line);
        else
            problem(line.number, u"no \"=\""_s);
    }

    // The two hosts first, wherever they stand, so that a single address can override what they give.
    QString proxyHost;
    QString webHost;
    for (const ConfigLines::Line& e : entries) {
        QString* host = Text::equals(e.key, u"proxyHost"_s) ? &proxyHost
                        : Text::equals(e.key, u"webHost"_s) ? &webHost
                                                            : nullptr;
        if (!host)
            continue;
        // A later line for the same host replaces an earlier one; an unusable one keeps what came
        // before.
        if (isHttpAddress(e.value))
            *host = e.value;
        else
            problem(e.number, u"\"%1\" is not an http or https address"_s.arg(e.value));
    }
    Addresses result = base;
    if (!proxyHost.isEmpty()) {
        // Only the six proxy members are taken, so an empty web host leaves the web members of
        // base as they are.
        const Addresses onProxy = forHosts(proxyHost, QString());
        result.chatProxy = onProxy.chatProxy;
        result.imageProxy = onProxy.imageProxy;
        result.imageTest = onProxy.imageTest;
        result.usageAlert = onProxy.usageAlert;
        result.serverDate = onProxy.serverDate;
        result.httpsProbe = onProxy.httpsProbe;
    }
    if (!webHost.isEmpty()) {
        const Addresses onWeb = forHosts(QString(), webHost);
        result.noticeFile = onWeb.noticeFile;
        result.remoteTokenFile = onWeb.remoteTokenFile;
        result.fundingPage = onWeb.fundingPage;
    }

    // A later line for the same key overwrites an earlier one.
    for (const ConfigLines::Line& e : entries) {
        if (Text::equals(e.key, u"proxyHost"_s) || Text::equals(e.key, u"webHost"_s))
            continue;
        const Field* field = nullptr;
        for (const Field& f : FIELDS)
            if (Text::equals(e.key, QString::fromLatin1(f.key)))
                field = &f;
        if (!field)
            problem(e.number, u"unknown key \"%1\""_s.arg(e.key));
        else if (!isHttpAddress(e.value))
            problem(e.number, u"\"%1\" is not an http or https address"_s.arg(e.value));
        else
            result.*field->member = e.value;
    }
    // Stable, so two problems on one line keep the order their passes found them.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, what] : std::as_const(found))
        problems->append(what);
    return result;
}

} // namespace detail

ProblemReporter setProblemReporter(ProblemReporter reporter)
{
    // Returns the old reporter so the caller can put it back.
    return std::exchange(state().reporter, std::move(reporter));
}

// The previous override is kept, so nested overrides unwind in reverse order.
ScopedOverride::ScopedOverride(const Addresses& addresses) : m_previous(state().override)
{
    state().override = addresses;
}

ScopedOverride::~ScopedOverride() { state().override = m_previous; }

} // namespace ServiceEndpoints
