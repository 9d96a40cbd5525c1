#pragma once

#include "platform/ServicePaths.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Every address of the maker's web services, in one place. By default they all point at the local service
// (orvane-localservice) on 127.0.0.1; the optional file "orvane-services.conf" beside the preferences file
// overrides them, and tests point them at their own server with a ScopedOverride.
namespace ServiceEndpoints {

inline constexpr int DefaultPort = 47880;

// Each is its host followed by its path in ServicePaths.
struct Addresses {
    QString chatProxy;       // http, proxy host
    QString imageProxy;      // http, proxy host
    QString imageTest;       // http, proxy host
    QString usageAlert;      // http, proxy host
    QString serverDate;      // http, proxy host
    QString httpsProbe;      // https, proxy host
    QString noticeFile;      // http, web host
    QString remoteTokenFile; // http, web host
    QString fundingPage;     // http, web host (opened in the browser, never fetched)
};

// The addresses on a proxy host and a web host, each given as "http://host[:port]". The probe is the
// proxy host's https form, port kept.
Addresses forHosts(const QString& proxyHost, const QString& webHost);
// The local service on 127.0.0.1 and its default port.
Addresses defaults();

// The addresses in force: a test's override, else the settings file (read once per preferences folder),
// else the defaults. A settings file with lines that can't be used is reported once, through the problem
// reporter; its usable lines still apply.
const Addresses& current();
inline QString chatProxy() { return current().chatProxy; }
inline QString imageProxy() { return current().imageProxy; }
inline QString imageTest() { return current().imageTest; }
inline QString usageAlert() { return current().usageAlert; }
inline QString serverDate() { return current().serverDate; }
inline QString httpsProbe() { return current().httpsProbe; }
inline QString noticeFile() { return current().noticeFile; }
inline QString remoteTokenFile() { return current().remoteTokenFile; }
inline QString fundingPage() { return current().fundingPage; }

// A page of the maker's web site: `path` (without its leading "/") on the web host that serves the notice file.
QString makerWebPage(const QString& path);

QString settingsFilePath();

// Where the settings file's problems go, as the text of one message (CR between lines): the program shows
// them in a box. Without a reporter they are logged. Returns the reporter it replaces.
using ProblemReporter = std::function<void(const QString& text)>;
ProblemReporter setProblemReporter(ProblemReporter reporter);

namespace detail {
// Reads the settings text over `base`; every line that can't be used adds a problem.
Addresses parseSettings(const QString& text, const Addresses& base, QStringList* problems);
} // namespace detail

// Test seam: the addresses in force while it lives; the previous state comes back after.
class ScopedOverride {
public:
    explicit ScopedOverride(const Addresses& addresses);
    ~ScopedOverride();
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    std::optional<Addresses> m_previous;
};

} // namespace ServiceEndpoints
