// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtWebViewSheets.h"

#include "core/Log.h"
#include "core/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantMap>
#include <QWebEngineCookieStore>
#include <QWebEngineScript>
#include <QtWebEngineQuick/QQuickWebEngineProfile>
#include <QtWebEngineQuick/QtWebEngineQuick>

#include <unistd.h>

namespace pm::runner {

namespace {

// Sets up the web engine and owns its two kinds of profile: a short-lived one in memory for sheets
// and a lasting one on disk for the browser. prepareWebEngine has to run before the application
// object exists; g_prepared records that it did, and without it both profile getters return null.
// Profiles are built on first request. hostScripts supplies the pair of scripts through which a
// page calls the host: the shim posts a message, and the bridge passes it to pellmarHost over a
// web channel.
bool g_prepared = false;

// The page's functions post to the page's own window; the bridge in its own world takes only
// messages whose source is that window, so a frame of another origin cannot reach it, and it
// hands the browser's origin of the sender along.
const char *const kShim = R"JS((function () {
  var names = %1;
  names.forEach(function (name) {
    Object.defineProperty(window, name, {
      value: function (arg) { window.postMessage({pellmarHostCall: name, arg: arg}, '*'); },
      writable: false, configurable: false
    });
  });
})();)JS";

// Calls made before the channel is up wait in queued and are sent in order once the host object
// arrives. Tries come every 200 ms while attempts is 0 to 50, so the last falls about ten seconds
// after the first. Several tries may be answered; the first to arrive sets host and later ones
// return at once. A missing argument is sent as null, and names outside the list are dropped.
const char *const kBridge = R"JS(
(function () {
  var names = %1;
  var host = null;
  var queued = [];
  window.addEventListener('message', function (e) {
    if (e.source !== window) return;
    var d = e.data;
    if (!d || typeof d !== 'object' || typeof d.pellmarHostCall !== 'string') return;
    if (names.indexOf(d.pellmarHostCall) < 0) return;
    var call = [d.pellmarHostCall, d.arg === undefined ? null : d.arg, e.origin];
    if (host) host.call(call[0], call[1], call[2]); else queued.push(call);
  });
  // The transport may arrive after the document, and an early hello may go unanswered: ask
  // again until the host object is there.
  var attempts = 0;
  function connect() {
    if (host || attempts++ > 50) return;
    if (typeof qt !== 'undefined' && qt.webChannelTransport) {
      new QWebChannel(qt.webChannelTransport, function (channel) {
        if (host) return;
        host = channel.objects.pellmarHost;
        queued.forEach(function (c) { host.call(c[0], c[1], c[2]); });
        queued = [];
      });
    }
    setTimeout(connect, 200);
  }
  connect();
})();)JS";

// The keys are the property names of the engine's script type, so they must stay spelled like
// this. DocumentCreation puts the functions in place before the page's own scripts run, and only
// the main frame gets them.
QVariantMap script(const QString &name, const QString &source, QWebEngineScript::ScriptWorldId world)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("sourceCode"), source},
            {QStringLiteral("injectionPoint"), int(QWebEngineScript::DocumentCreation)},
            {QStringLiteral("worldId"), int(world)},
            {QStringLiteral("runsOnSubFrames"), false}};
}

} // namespace

void prepareWebEngine()
{
    // The engine has to be initialized before the application object is created. A call that comes
    // too late changes nothing, and isAvailable() then stays false.
    if (g_prepared || QCoreApplication::instance())
        return;
    // Chromium does not start its sandbox as root. A value already in the environment is kept, and
    // the variable is set before initialize() so that the engine finds it.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
    g_prepared = true;
}

QtWebViewSheets::QtWebViewSheets(QString name, QObject *parent) : WebViewChannel(std::move(name), parent) {}

QtWebViewSheets::~QtWebViewSheets()
{
    delete m_profile.data();
    delete m_browser.data();
    // Retired sheet profiles are freed only here, so their number grows with each clearing until
    // this object goes.
    qDeleteAll(m_retired);
}

bool QtWebViewSheets::isAvailable() const { return g_prepared; }

QString QtWebViewSheets::unavailableReason() const
{
    return g_prepared ? QString() : QStringLiteral("the web engine was not set up before the application started");
}

QObject *QtWebViewSheets::sheetProfile()
{
    if (!g_prepared)
        return nullptr;
    if (!m_profile) {
        // No storage name: off the record, nothing of it reaches the disk or another profile.
        m_profile = new QQuickWebEngineProfile();
        m_profile->setOffTheRecord(true);
        m_profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
        m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    }
    return m_profile;
}

QVariantList QtWebViewSheets::hostScripts(const QStringList &handlers) const
{
    // The names become a JSON array, which is also a valid JavaScript literal: handlers close and
    // send turn into ["close","send"] in place of %1. JSON quoting keeps odd characters inside
    // their strings.
    const QString names = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(handlers)).toJson(QJsonDocument::Compact));
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    // Without the channel library the bridge could not work, so neither script is returned and the
    // page gets no functions that lead nowhere.
    if (!channelJs.open(QIODevice::ReadOnly)) {
        appLogger().error(QStringLiteral("QtWebViewSheets: qwebchannel.js is missing"));
        return {};
    }
    // arg() applies to the bridge text alone, before the joining, so a percent sign in the library
    // is left as it is.
    const QString bridge = QString::fromUtf8(channelJs.readAll()) + QLatin1Char('\n')
        + QString::fromLatin1(kBridge).arg(names);
    // The shim must be in the main world for the page to see its functions. The bridge shares the
    // document but not its variables, so page scripts cannot reach QWebChannel or the host object
    // directly.
    return {
        script(QStringLiteral("pellmarHostShim"), QString::fromLatin1(kShim).arg(names), QWebEngineScript::MainWorld),
        script(QStringLiteral("pellmarHostBridge"), bridge, QWebEngineScript::ApplicationWorld)};
}

// The view must offer its web channel in this world, the same one the bridge runs in; otherwise
// qt.webChannelTransport never appears there.
int QtWebViewSheets::hostWorld() const { return int(QWebEngineScript::ApplicationWorld); }

void QtWebViewSheets::clearSheetData()
{
    QQuickWebEngineProfile *profile = m_profile;
    if (!profile) {
        appLogger().warning(QStringLiteral("rm -rf cookies failed? : "), QStringLiteral("no sheet profile"));
        return;
    }
    if (QWebEngineCookieStore *cookies = profile->cookieStore())
        cookies->deleteAllCookies();
    else
        appLogger().warning(QStringLiteral("rm -rf cookies failed? : "), QStringLiteral("no cookie store"));
    profile->clearHttpCache();
    // The next sheet gets a profile of its own: the engine clears a cache asynchronously and
    // requests of the cleared profile may stall meanwhile. The wiped one stays until the end,
    // since the view that used it may not be gone yet.
    m_retired.append(profile);
    // This only forgets the pointer; m_retired now owns the profile, and the next sheetProfile()
    // call builds a fresh one.
    m_profile.clear();
}

QObject *QtWebViewSheets::browserProfile()
{
    if (!g_prepared)
        return nullptr;
    if (!m_browser) {
        const QString root = QDir(paths::appSupportDir()).filePath(QStringLiteral("browser"));
        QDir().mkpath(root);
        // Only the owner may enter the folder, which holds cookies and cache. The permissions are
        // set apart from mkpath because that leaves an existing folder as it was.
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_browser = new QQuickWebEngineProfile();
        m_browser->setStorageName(QStringLiteral("browser"));
        m_browser->setPersistentStoragePath(root);
        m_browser->setCachePath(QDir(root).filePath(QStringLiteral("cache")));
        m_browser->setHttpCacheType(QQuickWebEngineProfile::DiskHttpCache);
        m_browser->setPersistentCookiesPolicy(QQuickWebEngineProfile::AllowPersistentCookies);
        // Taken before any override, so that setBrowserUserAgent can return to the engine's own
        // agent.
        m_engineAgent = m_browser->httpUserAgent();
        // The store's notices keep the list: a clearing by host needs every cookie's domain.
        if (QWebEngineCookieStore *store = m_browser->cookieStore()) {
            connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie &cookie) {
                // Cookies with the same name, domain and path count as one. The old entry goes
                // first, so a changed value replaces it and does not appear twice.
                m_cookies.removeIf([&](const QNetworkCookie &c) { return c.hasSameIdentifier(cookie); });
                m_cookies.append(cookie);
            });
            connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie &cookie) {
                m_cookies.removeIf([&](const QNetworkCookie &c) { return c.hasSameIdentifier(cookie); });
            });
            // Loaded cookies are announced through cookieAdded, so this has to follow the connects
            // or the stored ones would be missing from m_cookies.
            store->loadAllCookies();
        }
    }
    return m_browser;
}

QString QtWebViewSheets::engineUserAgent()
{
    (void)browserProfile();
    // Building the profile is what fills this value; it stays empty when the engine was not
    // prepared.
    return m_engineAgent;
}

void QtWebViewSheets::setBrowserUserAgent(const QString &agent)
{
    // browserProfile() runs first and so fills m_engineAgent before an empty agent falls back to
    // it.
    if (auto *profile = qobject_cast<QQuickWebEngineProfile *>(browserProfile()))
        profile->setHttpUserAgent(agent.isEmpty() ? m_engineAgent : agent);
}

// Asking does not build the profile: the list is empty until browserProfile() has run, and then
// fills as the store's signals arrive.
QList<QNetworkCookie> QtWebViewSheets::browserCookies() const { return m_cookies; }

bool QtWebViewSheets::deleteBrowserCookie(const QNetworkCookie &cookie)
{
    auto *profile = qobject_cast<QQuickWebEngineProfile *>(browserProfile());
    QWebEngineCookieStore *store = profile ? profile->cookieStore() : nullptr;
    if (!store)
        return false;
    // The deletion is only requested here. m_cookies still holds the cookie until the store
    // reports it removed, so true means the request was made.
    store->deleteCookie(cookie);
    return true;
}

bool QtWebViewSheets::deleteAllBrowserCookies()
{
    // The profile is built if need be, so cookies kept on disk from an earlier run are cleared
    // even when no browser was opened in this one.
    auto *profile = qobject_cast<QQuickWebEngineProfile *>(browserProfile());
    QWebEngineCookieStore *store = profile ? profile->cookieStore() : nullptr;
    if (!store)
        return false;
    store->deleteAllCookies();
    return true;
}

bool QtWebViewSheets::clearBrowserCache()
{
    auto *profile = qobject_cast<QQuickWebEngineProfile *>(browserProfile());
    if (!profile)
        return false;
    // The engine clears the cache in the background; true means it was started, not that it is
    // done.
    profile->clearHttpCache();
    return true;
}

} // namespace pm::runner
