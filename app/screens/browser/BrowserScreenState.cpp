// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowserScreenState.h"

#include "BrowserTexts.h"
#include "BrowserViewHost.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "platform/Channels.h"
#include "platform/ClipboardChannel.h"
#include "platform/FileDialogChannels.h"
#include "platform/LauncherChannels.h"
#include "platform/PlatformRegistry.h"
#include "platform/SystemInfoChannels.h"
#include "platform/WebViewChannel.h"
#include "services/api/PmHttpClient.h"
#include "services/browser/BrowserPageRules.h"
#include "services/browser/BrowserStore.h"
#include "services/browser/UrlHost.h"
#include "services/l10n/L10n.h"
#include "services/links/DomainTrust.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/FileCacheFolder.h"
#include "services/transfer/MediaProxy.h"
#include "shell/theme/AppTheme.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>

#include <fcntl.h>
#include <unistd.h>

namespace pm {

namespace {

// Images the user saves are fetched into this private folder below the temporary folder.
const QString kImageFolder = QStringLiteral("browser-images");

// The address of an empty tab. start() opens it when there is nothing else to show, and
// createTab() falls back to it when an address is refused.
const QString kBlank = QStringLiteral("about:blank");

QString text(const char *key) { return browserText(key); }

// An empty string counts as blank as well, which covers currentUrl() when no tab exists. Callers
// that test with isBlank() therefore need no separate check for a missing tab.
bool isBlank(const QString &url) { return url.isEmpty() || url == kBlank; }

AlertOptions dialog(QString title, QString message, QList<AlertAction> actions)
{
    AlertOptions o;
    o.title = std::move(title);
    o.message = std::move(message);
    o.actions = std::move(actions);
    return o;
}

// Only a real boolean true is a yes. A plain toBool() would also turn most non-empty strings into
// true, and a dialog that closes without a choice may give back an invalid QVariant; both count as
// no here.
bool answeredYes(const QVariant &v) { return v.metaType().id() == QMetaType::Bool && v.toBool(); }

// A missing channel, an unavailable one and a thrown failure all come back as false, so the
// callers need one failure path: the "noApp" message.
bool defaultLaunch(const QUrl &url, bool external)
{
    auto *launcher = platform::channel<platform::UrlLauncherChannel>(platform::names::kUrlLauncher);
    if (!launcher || !launcher->isAvailable())
        return false;
    try {
        return launcher->launch(
            url, external ? platform::LaunchMode::ExternalApplication : platform::LaunchMode::PlatformDefault);
    } catch (...) {
        // The address passes through loggableUrl() before it reaches the log, and the exception
        // ends here, so a caller sees nothing but false.
        appLogger().error(QStringLiteral("Failed to open URL externally: ") + browser::loggableUrl(url),
                          currentFailureText());
        return false;
    }
}

// Two outcomes must stay apart: no dialog at all throws, which downloadImage() reports as a failed
// download, while an empty optional means no target was chosen and ends the download quietly.
QCoro::Task<std::optional<QString>> defaultSavePath(QString suggestedName)
{
    auto *files = platform::channel<platform::FileSelectorChannel>(platform::names::kFileSelector);
    if (!files || !files->isAvailable())
        throw std::runtime_error("no save dialog");
    platform::FileDialogOptions options;
    options.title = text("saveImage");
    options.suggestedName = suggestedName;
    options.initialDirectory = paths::downloadsDir();
    co_return co_await files->savePath(std::move(options));
}

// Fills just the ports left empty, so a caller can replace one function and keep the rest. After
// this all three are set, which is why the methods below call them without testing first.
BrowserScreenPorts withDefaults(BrowserScreenPorts ports)
{
    if (!ports.ask)
        ports.ask = [](AlertOptions o) { return AlertService::instance().showPellmarAlert(std::move(o)); };
    if (!ports.launch)
        ports.launch = defaultLaunch;
    if (!ports.savePath)
        ports.savePath = defaultSavePath;
    return ports;
}

// Makes a copy of what the list shows of a tab. The label is the title if there is one, else the
// translated "newTab" text for about:blank, else the address. An empty title counts as none, so a
// page that reports "" is labelled by its address.
BrowserTabRow rowOf(const BrowserTab &tab)
{
    BrowserTabRow r;
    r.id = tab.id();
    r.viewKey = tab.viewKey();
    r.keepAliveId = tab.keepAlive().id();
    r.url = tab.url;
    r.hasTitle = tab.title && !tab.title->isEmpty();
    r.label = r.hasTitle ? *tab.title : (tab.url == kBlank ? text("newTab") : tab.url);
    r.isLoading = tab.isLoading;
    r.hasError = tab.hasError;
    return r;
}

} // namespace

// Each role reads one field of the row record. The last function gives the key of a row, the tab
// id as text, so a row keeps its identity when its title or address changes.
BrowserTabListModel::BrowserTabListModel(QObject *parent)
    : RecordListModel(
        {{IdRole, "tabId", [](const BrowserTabRow &r) { return QVariant(r.id); }},
         {ViewKeyRole, "viewKey", [](const BrowserTabRow &r) { return QVariant(r.viewKey); }},
         {KeepAliveRole, "keepAliveId", [](const BrowserTabRow &r) { return QVariant(r.keepAliveId); }},
         {UrlRole, "url", [](const BrowserTabRow &r) { return QVariant(r.url); }},
         {LabelRole, "label", [](const BrowserTabRow &r) { return QVariant(r.label); }},
         {LoadingRole, "isLoading", [](const BrowserTabRow &r) { return QVariant(r.isLoading); }},
         {ErrorRole, "hasError", [](const BrowserTabRow &r) { return QVariant(r.hasError); }}},
        [](const BrowserTabRow &r) { return QString::number(r.id); }, parent)
{}

// Passes empty ports on, so withDefaults() supplies the platform versions of all of them.
BrowserScreenState::BrowserScreenState(QObject *parent) : BrowserScreenState(BrowserScreenPorts{}, parent) {}

BrowserScreenState::BrowserScreenState(BrowserScreenPorts ports, QObject *parent)
    : QObject(parent), m_ports(withDefaults(std::move(ports)))
{
    // The row labels hold translated text for blank tabs, so a new language needs fresh rows and
    // not just the textsChanged() signal.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        rebuild();
    });
    connect(&m_address, &AddressBarState::loadRequested, this, &BrowserScreenState::loadInCurrentTab);
    connect(&m_message, &TimedMessage::changed, this, &BrowserScreenState::messageChanged);
    // Registers this object as the screen in use. Find results of the tabs are routed through this
    // registration and not through a captured pointer, because tabs live in the manager and can
    // outlast a screen.
    BrowserViewHost::instance().setScreen(this);
}

BrowserScreenState::~BrowserScreenState()
{
    *m_alive = false;
    // The registration is removed only if it is still this screen's own. If a newer screen
    // registered before this one was destroyed, clearing it blindly would cut the newer one off
    // from its tabs.
    if (BrowserViewHost::instance().screen() == this)
        BrowserViewHost::instance().setScreen(nullptr);
}

QVariantMap BrowserScreenState::texts() const { return L10n::instance().texts(browserTexts()); }

// Stores the address and loads nothing. start() reads it once, so it has to be set before that
// call to have an effect on the tabs.
void BrowserScreenState::setInitialUrl(const QString &url)
{
    if (url == m_initialUrl)
        return;
    m_initialUrl = url;
    emit initialUrlChanged();
}

// --- reading the tabs ---------------------------------------------------------------------------

std::shared_ptr<BrowserTab> BrowserScreenState::current() const { return BrowserTabManager::instance().currentTab(); }

// Page events and dialogs refer to a tab by id, because the tab may be closed before they are
// handled. A null result is therefore a normal case that callers check. The shared pointer keeps
// the tab alive for a coroutine that holds it.
std::shared_ptr<BrowserTab> BrowserScreenState::tabById(int tabId) const
{
    for (const std::shared_ptr<BrowserTab> &t : BrowserTabManager::instance().tabs()) {
        if (t->id() == tabId)
            return t;
    }
    return nullptr;
}

int BrowserScreenState::currentIndex() const { return BrowserTabManager::instance().currentIndex(); }
int BrowserScreenState::tabCount() const { return int(BrowserTabManager::instance().tabs().size()); }
// Gives -1 when there is no tab.
int BrowserScreenState::currentTabId() const
{
    const auto tab = current();
    return tab ? tab->id() : -1;
}
QString BrowserScreenState::currentUrl() const
{
    const auto tab = current();
    return tab ? tab->url : QString();
}
QString BrowserScreenState::currentDisplayUrl() const { return browser::displayUrl(currentUrl()); }
bool BrowserScreenState::currentLoading() const
{
    const auto tab = current();
    return tab && tab->isLoading;
}
bool BrowserScreenState::currentHasError() const
{
    const auto tab = current();
    return tab && tab->hasError;
}
QString BrowserScreenState::currentErrorText() const
{
    const auto tab = current();
    return tab && tab->errorText ? *tab->errorText : QString();
}
// The notifier belongs to the tab. onTabStateChanged() updates it directly, so progress can move
// without the whole list being rebuilt.
TabProgress *BrowserScreenState::currentProgress() const
{
    const auto tab = current();
    return tab ? tab->progressNotifier() : nullptr;
}
bool BrowserScreenState::hasThemeColor() const
{
    const auto tab = current();
    return tab && tab->themeColor.has_value();
}
// Takes the colour the page asked for, and the surface colour of the app theme while the tab has
// none.
QColor BrowserScreenState::barColor() const
{
    const auto tab = current();
    if (tab && tab->themeColor)
        return *tab->themeColor;
    return AppTheme::instance().colors().surfaceContainer;
}

// Tests whether applyWebSettings() has stored a user agent, not whether that agent has any text:
// an empty one still counts as ready.
bool BrowserScreenState::webSettingsReady() const { return BrowserViewHost::instance().cachedUserAgent.has_value(); }
bool BrowserScreenState::mixedContentAllowed() const
{
    // Until the setting has been read, mixed content is reported as not allowed.
    return BrowserViewHost::instance().cachedMixedContentAllowed.value_or(false);
}

// Tells three states apart: no finished search gives an empty text, a finished one without hits
// gives "noResults", otherwise position and total. The stored index counts from zero, so index 2
// of 7 matches reads "3/7".
QString BrowserScreenState::findCounter() const
{
    if (!m_findMatchCount)
        return {};
    if (*m_findMatchCount == 0)
        return text("noResults");
    return QStringLiteral("%1/%2").arg(m_findActiveIndex + 1).arg(*m_findMatchCount);
}

// The rows are copies, so a changed field of a BrowserTab reaches the list only after this has
// run. The model is filled before changed() goes out, so a listener that reads it then finds the
// new rows.
void BrowserScreenState::rebuild()
{
    QList<BrowserTabRow> rows;
    for (const std::shared_ptr<BrowserTab> &t : BrowserTabManager::instance().tabs())
        rows.append(rowOf(*t));
    m_tabs.setRows(rows);
    emit changed();
}

// Calls a function of the page's view by name. A tab whose view is not attached has a null
// controller and the call is dropped silently; a method name the view doesn't have is logged.
// Arguments travel as QVariant because functions written in QML take their parameters in that
// type.
void BrowserScreenState::invoke(QObject *controller, const char *method, const QVariantList &args)
{
    if (!controller)
        return;
    bool ok = false;
    switch (args.size()) {
    case 0: ok = QMetaObject::invokeMethod(controller, method); break;
    case 1: ok = QMetaObject::invokeMethod(controller, method, Q_ARG(QVariant, args[0])); break;
    // Covers two arguments, the most that a caller here passes. A call with three would need its
    // own case, since this branch forwards just the first two.
    default:
        ok = QMetaObject::invokeMethod(controller, method, Q_ARG(QVariant, args[0]), Q_ARG(QVariant, args[1]));
        break;
    }
    if (!ok)
        appLogger().warning(QStringLiteral("BrowserScreenState: the web view has no %1").arg(QLatin1String(method)));
}

// --- start, tabs --------------------------------------------------------------------------------

void BrowserScreenState::start()
{
    // A second call does nothing, so the initial address and the library pick are handled once per
    // screen.
    if (m_started)
        return;
    m_started = true;
    BrowserViewHost &host = BrowserViewHost::instance();
    host.installKeepAlive();
    loadRecentHistory();
    // Runs before any tab is created below, so the engine has its user agent before the first page
    // can ask for it.
    applyWebSettings();
    QString initial = m_initialUrl.trimmed();
    if (host.returningFromLibrary)
        initial.clear(); // the route's address was handled when the screen first showed
    // The flag is set by openLibrary() and holds for one start only. Left standing, it would make
    // a later visit ignore its own initial address.
    host.returningFromLibrary = false;
    BrowserTabManager &tabs = BrowserTabManager::instance();
    // The tabs belong to the manager and may already exist when a screen starts. With no tabs one
    // is created, blank if no address was given. With tabs, an address is opened or switched to;
    // without an address the current tab stays and only its bookmark mark is read again.
    if (tabs.isEmpty())
        createTab(initial.isEmpty() ? kBlank : browser::normalizeBrowserUrl(initial));
    else if (!initial.isEmpty())
        openOrSwitchTo(browser::normalizeBrowserUrl(initial));
    else
        refreshBookmarkState();
    rebuild();
    // The exchange empties the pick while reading it, so the same entry isn't opened again at the
    // next start. It goes through openInNewTab() and so obeys the tab limit.
    if (std::optional<QString> pick = std::exchange(host.libraryPick, std::nullopt); pick && !pick->isEmpty())
        openInNewTab(*pick);
}

// Neither checks kMaxTabs nor updates the list. openInNewTab() applies the limit, and the rows
// stay as they were until the caller, or the method that called it, runs rebuild().
std::shared_ptr<BrowserTab> BrowserScreenState::createTab(const QString &url)
{
    // A local file never loads, typed or handed in: the tab starts blank instead.
    QString address = url;
    if (browser::isRefusedScheme(QUrl(url).scheme())) {
        showMessage(text("fileRefused"));
        address = kBlank;
    }
    std::weak_ptr<bool> alive = m_alive;
    QPointer self(this);
    // addTab() wants the find callback before the tab's id is known. The callback shares this
    // integer, which starts at -1 and receives the id right after the tab exists.
    auto holder = std::make_shared<int>(-1);
    auto tab = BrowserTabManager::instance().addTab(address, [holder](int active, int matches, bool done) {
        // The screen is looked up when a result arrives, not when the tab is made. Results go to
        // whichever screen is registered at that moment and are dropped if there is none.
        if (BrowserScreenState *screen = BrowserViewHost::instance().screen())
            screen->onTabFindResult(*holder, active, matches, done);
    });
    *holder = tab->id();
    refreshBookmarkState();
    return tab;
}

// An address that a tab already shows is brought to the front instead of being opened twice. Only
// the exact address that indexOfUrl() finds counts.
void BrowserScreenState::openOrSwitchTo(const QString &url)
{
    BrowserTabManager &tabs = BrowserTabManager::instance();
    if (const std::optional<int> at = tabs.indexOfUrl(url)) {
        tabs.setCurrentIndex(*at);
        rebuild();
    } else {
        createTab(url);
    }
    refreshBookmarkState();
}

void BrowserScreenState::openInNewTab(const QString &address)
{
    if (address.trimmed().isEmpty())
        return;
    // Checked before anything is created: with kMaxTabs tabs open the list stays as it is and the
    // user gets a message.
    if (tabCount() >= kMaxTabs) {
        showMessage(text("tooManyTabs"));
        return;
    }
    createTab(browser::normalizeBrowserUrl(address));
    loadRecentHistory();
    rebuild();
}

void BrowserScreenState::selectTab(int index)
{
    BrowserTabManager::instance().setCurrentIndex(index);
    rebuild();
    // The bookmark mark describes the current address, so it has to be read again after a switch.
    refreshBookmarkState();
}

void BrowserScreenState::closeTabById(int tabId)
{
    if (auto tab = tabById(tabId))
        runDetached(closeTab(tab), QStringLiteral("BrowserScreen.closeTab"));
}

// Takes the tab itself and not its index, because positions can shift while a dialog or another
// close is awaited. The index is looked up here just before use, and a tab that is no longer in
// the list, or a null pointer, ends the call.
QCoro::Task<void> BrowserScreenState::closeTab(std::shared_ptr<BrowserTab> tab)
{
    BrowserTabManager &tabs = BrowserTabManager::instance();
    const auto &list = tabs.tabs();
    const auto it = std::find(list.begin(), list.end(), tab);
    if (it == list.end())
        co_return;
    // The screen can be destroyed while the manager closes the tab. The guarded pointer turns null
    // then, and nothing after the wait may touch a member without testing it.
    QPointer self(this);
    co_await tabs.closeTabAt(int(it - list.begin()));
    if (!self)
        co_return;
    // Closing the last tab ends the browser screen: the list is emptied first, then the screen
    // asks to leave. With two tabs open, closing one only refreshes the rows and the bookmark
    // mark.
    if (tabs.isEmpty()) {
        rebuild();
        leave();
        co_return;
    }
    rebuild();
    refreshBookmarkState();
}

void BrowserScreenState::leave()
{
    // Set before the signal, so a handler that asks for permission to leave while it runs already
    // gets a yes.
    m_canLeave = true;
    emit leaveRequested();
}

// Keeps m_bookmarked in step with the current address. A blank page is never marked, and a store
// that can't be read counts as not bookmarked, so a broken file costs the mark and not the page.
void BrowserScreenState::refreshBookmarkState()
{
    const QString url = currentUrl();
    if (isBlank(url)) {
        m_bookmarked = false;
        emit bookmarkChanged();
        return;
    }
    bool marked = false;
    try {
        marked = BrowserStore::instance().isBookmarked(url);
    } catch (...) {
        appLogger().warning(QStringLiteral("BrowserScreen: bookmarks unreadable"), currentFailureText());
    }
    // The answer is kept only if the current tab still shows the address it was looked up for.
    if (currentUrl() == url) {
        m_bookmarked = marked;
        emit bookmarkChanged();
    }
}

// Publishes at most six entries in the order the store returns them. If reading fails partway, the
// entries gathered so far are still published, and a failure at the start gives an empty list.
void BrowserScreenState::loadRecentHistory()
{
    QVariantList recent;
    try {
        for (const Json &entry : BrowserStore::instance().loadHistory()) {
            // The size is tested before the append, so the seventh entry ends the loop and six
            // remain.
            if (recent.size() == 6)
                break;
            const QString url = BrowserStore::entryUrl(entry);
            recent.append(QVariantMap{{QStringLiteral("title"), BrowserStore::entryTitle(entry)},
                                      {QStringLiteral("url"), url},
                                      {QStringLiteral("host"), browser::hostOf(QUrl(url))}});
        }
    } catch (...) {
        appLogger().warning(QStringLiteral("BrowserScreen: history unreadable"), currentFailureText());
    }
    m_recent = recent;
    emit recentHistoryChanged();
}

// The text is normalised first, so the scheme check judges the address that would really be loaded
// and not what was typed.
void BrowserScreenState::loadInCurrentTab(const QString &textIn)
{
    const QString url = browser::normalizeBrowserUrl(textIn);
    if (browser::isRefusedScheme(QUrl(url).scheme())) {
        showMessage(text("fileRefused"));
        return;
    }
    auto tab = current();
    if (!tab) {
        openInNewTab(url);
        return;
    }
    // Without an attached view there is nothing to call, so the address is written into the tab
    // and published through its row.
    if (!tab->controller) {
        tab->url = url;
        rebuild();
        return;
    }
    // tab->url is left alone here. It follows when the view reports its new address to
    // onTabStateChanged(), which also writes the history.
    invoke(tab->controller, "pmLoad", {url});
}

void BrowserScreenState::goBack()
{
    if (auto tab = current())
        invoke(tab->controller, "goBack");
}
void BrowserScreenState::goForward()
{
    if (auto tab = current())
        invoke(tab->controller, "goForward");
}
void BrowserScreenState::reloadOrStop()
{
    // One control serves both purposes; the tab's loading flag decides which call goes to the
    // view.
    if (auto tab = current())
        invoke(tab->controller, tab->isLoading ? "stop" : "reload");
}
void BrowserScreenState::retry()
{
    if (auto tab = current())
        invoke(tab->controller, "reload");
}

void BrowserScreenState::beginEditing()
{
    m_address.setEditing(true);
    m_address.onAddressChanged(QString());
    emit focusAddressRequested();
}

// Undoes the topmost thing first: address editing, then the find bar, then a step in the page
// history, then the tab itself. True means the press was used up here, false that the caller may
// leave the screen.
bool BrowserScreenState::handleBack()
{
    if (m_address.isEditing()) {
        m_address.setEditing(false);
        return true;
    }
    if (m_findBarVisible) {
        toggleFindBar();
        return true;
    }
    auto tab = current();
    // A controller without this property yields an invalid QVariant, which reads as false, so the
    // press moves on to the tab.
    if (tab && tab->controller && tab->controller->property("canGoBack").toBool()) {
        invoke(tab->controller, "goBack");
        return true;
    }
    // With one tab left the press leaves the screen and the tab stays open in the manager. With
    // two or more and no page history, the current tab is closed and the press is used up.
    if (tabCount() < 2) {
        m_canLeave = true;
        return false;
    }
    runDetached(closeTab(tab), QStringLiteral("BrowserScreen.closeTab"));
    return true;
}

void BrowserScreenState::openLibrary(const QString &route)
{
    // Set before the signal, because the navigation it triggers may start a new screen at once,
    // and start() reads this flag.
    BrowserViewHost::instance().returningFromLibrary = true;
    emit routeRequested(route);
}

// --- web settings ---------------------------------------------------------------------------------

void BrowserScreenState::applyWebSettings()
{
    BrowserViewHost &host = BrowserViewHost::instance();
    platform::WebViewChannel *web = host.channel();
    QString ua = SettingsStore::instance().get(settings::browserUserAgent).trimmed();
    // An empty setting stands for the app's own user agent. That one is built once from the
    // engine's agent and the package version and then kept in the host, so later calls and later
    // screens reuse it.
    if (ua.isEmpty()) {
        if (!host.defaultUserAgentCache) {
            try {
                auto *package = platform::channel<platform::PackageInfoChannel>(platform::names::kPackageInfo);
                const std::optional<platform::PackageInfo> info = package ? package->read() : std::nullopt;
                if (!info || !web)
                    throw std::runtime_error(!web ? "no web engine" : "no package information");
                host.defaultUserAgentCache = browser::brandedUserAgent(web->engineUserAgent(), info->version);
            } catch (...) {
                appLogger().error(QStringLiteral("Failed to build custom user agent"), currentFailureText());
                // A failure is remembered as an empty agent, so the next call neither tries again
                // nor logs again.
                host.defaultUserAgentCache = QString();
            }
        }
        ua = *host.defaultUserAgentCache;
    }
    // A header value: a line break or a control character would end it or split it.
    ua = browser::sanitizeUserAgent(ua);
    const bool mixed = SettingsStore::instance().get(settings::browserMixedContent) == QLatin1String("allow");
    // An optional without a value equals no string and no bool, so the first call always gets past
    // this test. Later calls with unchanged settings stop here and spare the open pages a reload.
    if (host.cachedUserAgent == ua && host.cachedMixedContentAllowed == mixed) {
        rebuild();
        return;
    }
    // Must be read before the next line fills the cache, or it would be false every time.
    const bool first = !host.cachedUserAgent.has_value();
    host.cachedUserAgent = ua;
    host.cachedMixedContentAllowed = mixed;
    // The engine gets the new agent before the pages are reloaded below, so that the reload
    // already sends it.
    if (web)
        web->setBrowserUserAgent(ua);
    emit webSettingsChanged();
    // Open pages were loaded under the old settings and are reloaded when either one changes. On
    // the first call there were no earlier settings to replace. Tabs without a view are skipped.
    if (!first) {
        for (const std::shared_ptr<BrowserTab> &t : BrowserTabManager::instance().tabs()) {
            if (t->controller)
                invoke(t->controller, "reload");
        }
    }
    rebuild();
}

// --- page events ------------------------------------------------------------------------------------

void BrowserScreenState::setTabController(int tabId, const QString &viewKey, QObject *controller)
{
    auto tab = tabById(tabId);
    // A view reports with the key it was built for. If the tab has a different key by now, the
    // report comes from an outdated view and must not replace the controller in use.
    if (tab && tab->viewKey() == viewKey)
        tab->controller = controller;
}

// Takes in the state a view reports. Progress is passed on at once; title, address, loading and
// error are compared with the stored values, and the list is rebuilt only if one of them changed
// or a first load finished.
void BrowserScreenState::onTabStateChanged(int tabId, const QVariant &titleIn, const QString &url, bool isLoading,
                                           int progress, bool hasError)
{
    auto tab = tabById(tabId);
    if (!tab)
        return;
    // Done before the early return below, because many events carry nothing but progress. The
    // percentage becomes a fraction: 45 gives 0.45, and values outside 0 to 100 are clamped.
    if (TabProgress *p = tab->progressNotifier())
        p->setValue(std::clamp(progress / 100.0, 0.0, 1.0));
    tab->progress = progress;
    // Only a string counts as a title. With any other value the stored title stays.
    const std::optional<QString> title = titleIn.metaType().id() == QMetaType::QString
        ? std::optional<QString>(titleIn.toString())
        : std::nullopt;
    const bool titleChanged = title && title != tab->title;
    // An empty address is treated as not reported, so it can't wipe the one stored in the tab.
    const bool urlChanged = !url.isEmpty() && url != tab->url;
    // A tab opened with an address never changes to it: its first finished load records it.
    QHash<int, QString> &recorded = BrowserViewHost::instance().recordedUrl;
    // Suppose a tab is created with address A. Its stored address is A from the start, so
    // urlChanged stays false. When A reports 100 without an error, the recorded address still
    // differs and this becomes true; the same event again finds A recorded and gives false.
    const bool firstLoadDone = !isLoading && !hasError && progress == 100 && !isBlank(tab->url)
        && recorded.value(tab->id()) != tab->url && url == tab->url;
    // Compares with the old values, so the tab's flags may be overwritten only after this line. An
    // event that moved just the progress ends here.
    if (!titleChanged && !urlChanged && !firstLoadDone && isLoading == tab->isLoading && hasError == tab->hasError)
        return;
    if (title)
        tab->title = title;
    if (urlChanged || firstLoadDone) {
        tab->url = url;
        refreshBookmarkState();
        if (url != kBlank) {
            // The history name is the title from this event if it has text, else the one held by
            // the tab, else the address, so an entry is never stored without a name.
            const QString shown = title && !title->isEmpty() ? *title
                : tab->title && !tab->title->isEmpty()       ? *tab->title
                                                             : url;
            // Noted before the write. If the store throws, the address still counts as recorded,
            // and the following events of the same load don't repeat the attempt.
            recorded.insert(tab->id(), url);
            try {
                BrowserStore::instance().addHistoryEntry(url, shown);
            } catch (...) {
                appLogger().warning(QStringLiteral("BrowserScreen: history not written"), currentFailureText());
            }
        }
    }
    tab->isLoading = isLoading;
    tab->hasError = hasError;
    // A new load makes the old error text obsolete; it would otherwise stay attached to a page
    // that is being fetched again.
    if (isLoading)
        tab->errorText.reset();
    rebuild();
}

// A value that is no string or no readable colour leaves the tab's previous colour in place.
void BrowserScreenState::onTabThemeColor(int tabId, const QVariant &content)
{
    if (content.metaType().id() != QMetaType::QString)
        return;
    const std::optional<QColor> colour = browser::parseThemeColor(content.toString().trimmed());
    auto tab = tabById(tabId);
    if (!colour || !tab)
        return;
    tab->themeColor = colour;
    rebuild();
}

void BrowserScreenState::onTabLoadError(int tabId, const QString &description)
{
    if (auto tab = tabById(tabId)) {
        // Stores the text alone. The error flag itself arrives through onTabStateChanged(), which
        // drops this text again when loading restarts.
        tab->errorText = description;
        rebuild();
    }
}

void BrowserScreenState::onTabCrashed(int tabId)
{
    runDetached(confirmCrash(tabId), QStringLiteral("BrowserScreen.confirmCrash"));
}

// The tab is looked up after the answer and not before, since it may have been closed while the
// dialog was open. Retry resets it; any other answer, a dismissed dialog included, closes it.
QCoro::Task<void> BrowserScreenState::confirmCrash(int tabId)
{
    QPointer self(this);
    AlertOptions options = dialog(text("crashTitle"), text("crashText"),
                                  {AlertAction{text("closeTab"), false}, AlertAction{text("retry"), true, true}});
    const QVariant answer = co_await ask(std::move(options));
    if (!self)
        co_return;
    auto tab = tabById(tabId);
    if (!tab)
        co_return;
    if (answeredYes(answer)) {
        co_await BrowserTabManager::instance().resetTab(tab);
        if (self)
            rebuild();
        co_return;
    }
    co_await closeTab(tab);
}

void BrowserScreenState::onTabExternalLink(int tabId, const QString &address, const QString &pageUrl)
{
    // A request from a tab that has been closed is dropped, so no dialog appears for a page the
    // user can no longer see.
    if (!tabById(tabId))
        return;
    runDetached(askAndLaunchOther(address, pageUrl), QStringLiteral("BrowserScreen.launchExternal"));
}

QCoro::Task<void> BrowserScreenState::askAndLaunchOther(QString address, QString pageUrl)
{
    // A page hands an address to another program only after the user read whose request it is.
    const QUrl url(address);
    // Web addresses end here as well as invalid and refused ones: this path is meant for schemes
    // that belong to another program.
    if (!url.isValid() || browser::isRefusedScheme(url.scheme()) || browser::isWebScheme(url.scheme()))
        co_return;
    QPointer self(this);
    AlertOptions options = dialog(text("otherAppTitle").arg(BrowserViewHost::pageDialogTitle(pageUrl)),
                                  text("otherAppText") + QStringLiteral("\n\n") + url.toString(),
                                  {AlertAction{text("cancel"), false}, AlertAction{text("open"), true, true}});
    const QVariant answer = co_await ask(std::move(options));
    if (!self || !answeredYes(answer))
        co_return;
    // The false selects the platform's default launch mode, whereas launchExternal() asks for an
    // external application.
    if (!m_ports.launch(url, false))
        showMessage(text("noApp"));
}

// A page can ask for windows repeatedly; going through openInNewTab() holds it to the same limit
// as the user.
void BrowserScreenState::onTabNewWindow(const QString &address) { openInNewTab(address); }

void BrowserScreenState::onTabLongPress(int kind, const QString &extra)
{
    if (extra.isEmpty())
        return;
    // Kinds 5 and 8 lead to the image menu and kind 7 to the link menu. Other kinds show nothing.
    if (kind == 5 || kind == 8)
        runDetached(showImageActions(extra), QStringLiteral("BrowserScreen.showImageActions"));
    else if (kind == 7)
        runDetached(showLinkActions(extra), QStringLiteral("BrowserScreen.showLinkActions"));
}

void BrowserScreenState::onTabDownload(const QString &address)
{
    // Addresses with a non-web scheme are dropped without a message, before a dialog is built for
    // them.
    if (!browser::isWebScheme(QUrl(address).scheme()))
        return;
    runDetached(handleDownloadRequest(address), QStringLiteral("BrowserScreen.onDownloadRequest"));
}

void BrowserScreenState::onTabFindResult(int tabId, int activeMatch, int matches, bool done)
{
    // A search may still report after the user has switched tabs. Taking that result would show
    // the counter of one page above another.
    if (tabId != currentTabId())
        return;
    m_findActiveIndex = activeMatch;
    // While the search is running the count stays empty, so findCounter() shows nothing instead of
    // a number that is still growing. Index 2 with 12 matches reads "3/12" once done is true, and
    // is blank before.
    m_findMatchCount = done ? std::optional<int>(matches) : std::nullopt;
    emit findChanged();
}

// --- page actions -----------------------------------------------------------------------------------

void BrowserScreenState::onMenuAction(const QString &value)
{
    // An unknown value matches no branch and does nothing. "cleardata" only raises a signal here;
    // the deletion starts in clearBrowsingDataNow(), once the range and the kinds of data are
    // known.
    const QString url = currentUrl();
    if (value == QLatin1String("copy"))
        copyCurrentUrl();
    else if (value == QLatin1String("find"))
        showFindBar();
    else if (value == QLatin1String("share"))
        shareCurrentPage();
    else if (value == QLatin1String("external"))
        toggleAlwaysExternalNow(url);
    else if (value == QLatin1String("bookmarks"))
        openLibrary(QStringLiteral("/browser/bookmarks"));
    else if (value == QLatin1String("history"))
        openLibrary(QStringLiteral("/browser/history"));
    else if (value == QLatin1String("cleardata"))
        emit clearDataRequested();
    else if (value == QLatin1String("exit"))
        exitBrowserNow();
}

void BrowserScreenState::showFindBar()
{
    if (isBlank(currentUrl()))
        return;
    m_findBarVisible = true;
    m_findText.clear();
    emit findChanged();
}

// The text and the count are reset in both directions, so a reopened bar starts empty. On closing,
// the view is told to end its search too; the state here has no influence on highlights in the
// page.
void BrowserScreenState::toggleFindBar()
{
    m_findBarVisible = !m_findBarVisible;
    m_findText.clear();
    m_findMatchCount.reset();
    emit findChanged();
    if (!m_findBarVisible) {
        if (auto tab = current())
            invoke(tab->controller, "pmClearFind");
    }
}

void BrowserScreenState::onFindChanged(const QString &textIn)
{
    m_findText = textIn;
    auto tab = current();
    if (!textIn.isEmpty()) {
        // The second argument is the direction, false for forward, as in findNext(). The counter
        // is not touched: it changes when onTabFindResult() brings the new result.
        if (tab)
            invoke(tab->controller, "pmFind", {textIn, false});
        return;
    }
    // An emptied field is no search without hits. Clearing the count makes the counter blank,
    // where a zero would show "noResults".
    m_findMatchCount.reset();
    m_findActiveIndex = 0;
    emit findChanged();
    if (tab)
        invoke(tab->controller, "pmClearFind");
}

void BrowserScreenState::findNext(bool backward)
{
    // Repeats the search with the stored text, so it has no effect before something has been
    // typed.
    if (auto tab = current(); tab && !m_findText.isEmpty())
        invoke(tab->controller, "pmFind", {m_findText, backward});
}

void BrowserScreenState::shareCurrentPage()
{
    // Linux has no share sheet: the address goes to the clipboard, which is what sharing a link offers here.
    const QString url = currentUrl();
    if (!isBlank(url))
        runDetached(copyLink(url), QStringLiteral("BrowserScreen.shareCurrentPage"));
}

void BrowserScreenState::copyCurrentUrl()
{
    const QString url = currentUrl();
    if (!isBlank(url))
        runDetached(copyLink(url), QStringLiteral("BrowserScreen.copyLink"));
}

// A missing clipboard, an unavailable one and a failed write share one message. The order of the
// tests matters, because each one relies on the one before it.
QCoro::Task<void> BrowserScreenState::copyLink(QString value)
{
    auto *clipboard = platform::channel<platform::ClipboardChannel>(platform::names::kClipboard);
    const bool ok = clipboard && clipboard->isAvailable() && clipboard->setText(value);
    showMessage(text(ok ? "linkCopied" : "copyFailed"));
    co_return;
}

void BrowserScreenState::toggleBookmarkNow()
{
    runDetached(toggleBookmark(), QStringLiteral("BrowserScreen.toggleBookmark"));
}

QCoro::Task<void> BrowserScreenState::toggleBookmark()
{
    auto tab = current();
    if (!tab || isBlank(tab->url))
        co_return;
    BrowserStore &store = BrowserStore::instance();
    // Asks the store and not m_bookmarked, which is only a copy for display and may be out of
    // date.
    const bool was = store.isBookmarked(tab->url);
    if (was)
        store.removeBookmark(tab->url);
    else
        store.addBookmark(tab->url, tab->title && !tab->title->isEmpty() ? *tab->title : tab->url);
    // Changed after the write, so a store that throws leaves the displayed mark as it was.
    m_bookmarked = !was;
    emit bookmarkChanged();
    showMessage(text(was ? "bookmarkRemoved" : "bookmarkAdded"));
}

void BrowserScreenState::toggleAlwaysExternalNow(const QString &url)
{
    if (isBlank(url))
        return;
    runDetached(toggleAlwaysExternal(url), QStringLiteral("BrowserScreen.toggleAlwaysExternal"));
}

// Marks a host to be opened outside or removes that mark, and then opens the page outside. The
// state read before the dialog decides both which question is asked and how the answer is treated.
QCoro::Task<void> BrowserScreenState::toggleAlwaysExternal(QString url)
{
    const QUrl parsed(url);
    const QString host = browser::hostOf(parsed);
    // Without a host there is nothing to mark, so the address goes straight to launchExternal(),
    // which still applies its own checks.
    if (host.isEmpty()) {
        co_await launchExternal(url);
        co_return;
    }
    BrowserStore &store = BrowserStore::instance();
    const bool isAlways = store.isAlwaysExternal(host);
    QPointer self(this);
    AlertOptions options = isAlways
        ? dialog(text("stopExternalTitle"), text("stopExternalText").arg(host),
                 {AlertAction{text("cancel"), false}, AlertAction{text("stopExternal"), true, true}})
        : dialog(text("externalTitle"), text("externalText").arg(host),
                 {AlertAction{text("cancel"), false}, AlertAction{text("openAnyway"), true, true}});
    const QVariant answer = co_await ask(std::move(options));
    if (!self)
        co_return;
    if (isAlways) {
        // Removing the mark says nothing about opening: the page still goes out.
        if (answeredYes(answer)) {
            store.removeAlwaysExternalDomain(host);
            showMessage(text("externalRemoved").arg(host));
        }
        co_await launchExternal(url);
        co_return;
    }
    // "Open anyway" is the only answer that opens: Cancel and a dismissed dialog open nothing.
    if (!answeredYes(answer))
        co_return;
    store.addAlwaysExternalDomain(host);
    // The host is also added to the trusted ones, and this is awaited before the launch below. The
    // mark and the trust stay stored even if the screen is gone by the time the wait ends; only
    // the message and the launch are skipped then.
    co_await DomainTrust::instance().addTrustedHost(host);
    if (!self)
        co_return;
    showMessage(text("externalAdded").arg(host));
    co_await launchExternal(url);
}

// Asks no question of its own; the callers have already had the user's choice. Unlike
// askAndLaunchOther() it lets web addresses through, since opening a page in another browser is
// its main use.
QCoro::Task<void> BrowserScreenState::launchExternal(QString address)
{
    const QUrl url(address);
    if (!url.isValid() || browser::isRefusedScheme(url.scheme()))
        co_return;
    if (!m_ports.launch(url, true))
        showMessage(text("noApp"));
}

QCoro::Task<void> BrowserScreenState::showLinkActions(QString link)
{
    QPointer self(this);
    AlertOptions options = dialog(link, {},
                                  {AlertAction{text("openNewTab"), QStringLiteral("newtab")},
                                   AlertAction{text("openExternal"), QStringLiteral("external")},
                                   AlertAction{text("copyLink"), QStringLiteral("copy")}});
    const QVariant answer = co_await ask(std::move(options));
    if (!self)
        co_return;
    // The actions answer with strings here. A dialog closed without a choice gives an empty
    // string, which matches none of the branches.
    const QString value = answer.toString();
    if (value == QLatin1String("newtab"))
        openInNewTab(link);
    else if (value == QLatin1String("external"))
        co_await launchExternal(link);
    else if (value == QLatin1String("copy"))
        co_await copyLink(link);
}

QCoro::Task<void> BrowserScreenState::showImageActions(QString image)
{
    QPointer self(this);
    AlertOptions options = dialog(image, {},
                                  {AlertAction{text("openExternal"), QStringLiteral("external")},
                                   AlertAction{text("downloadImage"), QStringLiteral("download")},
                                   AlertAction{text("copyLink"), QStringLiteral("copy")}});
    const QVariant answer = co_await ask(std::move(options));
    if (!self)
        co_return;
    const QString value = answer.toString();
    if (value == QLatin1String("external"))
        co_await launchExternal(image);
    else if (value == QLatin1String("download"))
        co_await downloadImage(image);
    else if (value == QLatin1String("copy"))
        co_await copyLink(image);
}

// Only puts the path together; nothing on the disk is read or created.
QString BrowserScreenState::privateDownloadDir() { return QDir(paths::tempDir()).filePath(kImageFolder); }

// Streams the image into the given file and reports each failure by throwing, so a result is
// always true. It uses local values and the host, not the screen's own state. The parameters are
// copies because the coroutine outlives the caller's expression.
QCoro::Task<bool> BrowserScreenState::writeImage(QUrl url, QString path)
{
    // No server of ours: the server's connection override does not apply.
    HttpClient http(std::nullopt, QSslConfiguration::defaultConfiguration(), {kImageTimeoutMs, kImageTimeoutMs});
    HttpHeaders headers;
    const QString agent = BrowserViewHost::instance().cachedUserAgent.value_or(QString());
    // With no agent known the header is left out instead of being sent empty.
    if (!agent.isEmpty())
        headers.append({QByteArrayLiteral("User-Agent"), agent.toUtf8()});
    std::unique_ptr<HttpStream> stream = co_await http.openStream(QByteArrayLiteral("GET"), url, headers);
    // Only 200 is accepted. Any other status, even another success code such as 204, would not
    // bring the complete image.
    if (stream->status() != 200)
        throw std::runtime_error(QStringLiteral("HTTP %1").arg(stream->status()).toStdString());
    // Exclusive create: a name already there (or a link planted in its place) is never written through.
    const QByteArray native = QFile::encodeName(path);
    ::unlink(native.constData());
    // The old name is removed first, and O_EXCL then makes the call fail if something has appeared
    // there in between. Mode 0600 keeps the file readable for its owner alone, and O_CLOEXEC keeps
    // the descriptor out of programs started meanwhile.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("the image file could not be created");
    QFile file;
    // Until this succeeds the descriptor belongs to this function and must be closed by hand.
    // Afterwards the QFile owns it and closes it on each way out, exceptions included.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw std::runtime_error("the image file could not be opened");
    }
    qint64 total = 0;
    const qint64 started = nowMs();
    for (;;) {
        const QByteArray piece = co_await stream->read();
        // An empty piece marks the end of the stream.
        if (piece.isEmpty())
            break;
        total += piece.size();
        // Tested before the write, so the file never grows beyond the limit. A total of exactly
        // kMaxImageBytes still passes, one byte more stops the download.
        if (total > kMaxImageBytes)
            throw std::runtime_error("the image is larger than 50 MiB");
        // Limits the transfer as a whole, counted from the start of the loop. It is checked as
        // pieces arrive, which also ends a server that keeps sending small ones without finishing.
        if (nowMs() - started > kImageTimeoutMs)
            throw std::runtime_error("the download took longer than 30 s");
        if (file.write(piece) != piece.size())
            throw std::runtime_error("the image file could not be written");
    }
    // QFile buffers its writes, so a full disk may show up only now. Without this check the
    // destructor would flush and the error would be lost.
    if (!file.flush())
        throw std::runtime_error("the image file could not be written");
    co_return true;
}

// Fetches the image into the private folder first and asks for a target after that, so a failed
// download never bothers the user with a save dialog or touches the chosen file. Failures from all
// steps meet in one catch block.
QCoro::Task<void> BrowserScreenState::downloadImage(QString image)
{
    QPointer self(this);
    showMessage(text("downloadingImage"));
    const QUrl url(image);
    QString failure;
    QString saved;
    try {
        if (!url.isValid() || !browser::isWebScheme(url.scheme()))
            throw std::runtime_error("not a web address");
        const auto folder = privateTempFolder(kImageFolder);
        // The result holds either a refusal with its reason or the path of the folder. std::get
        // below is valid only because the refusal has been ruled out here.
        if (const auto *refused = std::get_if<FolderRefused>(&folder))
            throw std::runtime_error("no private download folder: " + refused->reason.toStdString());
        const QString dir = std::get<QString>(folder);
        const QString name = browser::imageFileName(url);
        const QString path = QDir(dir).filePath(name);
        co_await writeImage(url, path);
        if (!self)
            co_return;
        const std::optional<QString> target = co_await m_ports.savePath(name);
        if (!self)
            co_return;
        // No target means no file was chosen. The private copy is still removed below, and neither
        // a success nor a failure message follows.
        if (target) {
            // QFile::copy() does not overwrite, so an existing file at the target has to go first.
            QFile::remove(*target);
            if (!QFile::copy(path, *target))
                throw std::runtime_error("the image could not be saved there");
            saved = *target;
        }
        QFile::remove(path);
    } catch (...) {
        failure = currentFailureText();
    }
    if (!failure.isEmpty()) {
        // The log entry is written even if the screen has been destroyed; only the message needs a
        // living object.
        appLogger().error(QStringLiteral("Failed to download image: ") + browser::loggableUrl(url), failure);
        if (self)
            showMessage(text("imageFailed"));
        co_return;
    }
    if (self && !saved.isEmpty())
        showMessage(text("imageSaved"));
}

// Downloads are not carried out here: after a yes the address goes to an external application, and
// launchExternal() checks its scheme again.
QCoro::Task<void> BrowserScreenState::handleDownloadRequest(QString address)
{
    QPointer self(this);
    AlertOptions options = dialog(text("downloadTitle"), text("downloadText"),
                                  {AlertAction{text("cancel"), false}, AlertAction{text("openInBrowser"), true, true}});
    const QVariant answer = co_await ask(std::move(options));
    if (self && answeredYes(answer))
        co_await launchExternal(address);
}

void BrowserScreenState::clearBrowsingDataNow(int rangeIndex, bool history, bool cookies, bool cachedFiles)
{
    runDetached(clearBrowsingData(rangeIndex, history, cookies, cachedFiles),
                QStringLiteral("BrowserScreen.clearBrowsingData"));
}

// Each kind of data is attempted on its own: a failure is logged and makes the result false, but
// the remaining kinds are still cleared. Cookies must come before history, because a limited range
// finds its hosts in the very entries that clearHistory() deletes.
QCoro::Task<bool> BrowserScreenState::clearBrowsingData(int rangeIndex, bool history, bool cookies, bool cachedFiles)
{
    QPointer self(this);
    // Worked out once, so cookies and history use the same moment. An empty optional means no
    // limit in time.
    const std::optional<qint64> cutoff = browser::clearDataCutoff(rangeIndex, nowMs());
    BrowserStore &store = BrowserStore::instance();
    platform::WebViewChannel *web = BrowserViewHost::instance().channel();
    bool ok = true;
    if (cookies) {
        try {
            if (!web)
                throw std::runtime_error("no web engine");
            if (!cutoff) {
                if (!web->deleteAllBrowserCookies())
                    throw std::runtime_error("the cookie store is unavailable");
            } else {
                // Every cookie of a visited host and of its subdomains, whatever its path or scheme.
                const QStringList hosts = store.historyHostsSince(*cutoff);
                for (const QNetworkCookie &cookie : web->browserCookies()) {
                    // With no visited host in the range this is false for each cookie and nothing
                    // is deleted. A host visited inside the range loses its matching cookies even
                    // if they were set long before it.
                    const bool visited = std::any_of(hosts.begin(), hosts.end(), [&](const QString &h) {
                        return browser::cookieDomainMatchesHost(cookie.domain(), h);
                    });
                    if (visited && !web->deleteBrowserCookie(cookie))
                        throw std::runtime_error("the cookie store is unavailable");
                }
            }
        } catch (...) {
            appLogger().error(QStringLiteral("Failed to clear cookies"), currentFailureText());
            ok = false;
        }
    }
    if (history) {
        try {
            store.clearHistory(cutoff);
        } catch (...) {
            appLogger().error(QStringLiteral("Failed to clear history"), currentFailureText());
            ok = false;
        }
    }
    // The range does not apply to cached files: both caches are cleared as a whole, whatever
    // period was chosen.
    if (cachedFiles) {
        // One profile serves every tab: its cache is cleared once.
        if (!web || !web->clearBrowserCache()) {
            appLogger().error(QStringLiteral("Failed to clear webview cache"), QStringLiteral("no web engine"));
            ok = false;
        }
        // Tried even when clearing the web cache has failed, since the media cache is a separate
        // store.
        try {
            co_await MediaProxy::instance().clearCache();
        } catch (...) {
            appLogger().error(QStringLiteral("Failed to clear the media cache"), currentFailureText());
            ok = false;
        }
    }
    // The deletion runs to its end without the screen. If it still exists, the recent entries are
    // read again, as some of them may just have been removed.
    if (self) {
        showMessage(text(ok ? "dataCleared" : "clearFailed"));
        loadRecentHistory();
    }
    co_return ok;
}

void BrowserScreenState::exitBrowserNow() { runDetached(exitBrowser(), QStringLiteral("BrowserScreen.exitBrowser")); }

QCoro::Task<void> BrowserScreenState::exitBrowser()
{
    QPointer self(this);
    // All tabs are closed before the screen asks to leave, so the next start finds an empty
    // manager and creates a new tab.
    co_await BrowserTabManager::instance().closeAll();
    if (!self)
        co_return;
    rebuild();
    leave();
}

// The dialogs of this class go through this port, so a function given to the constructor can
// answer them in place of the alert service.
QCoro::Task<QVariant> BrowserScreenState::ask(AlertOptions options)
{
    QVariant answer = co_await m_ports.ask(std::move(options));
    co_return answer;
}

void BrowserScreenState::showMessage(const QString &value) { m_message.show(value); }

} // namespace pm
