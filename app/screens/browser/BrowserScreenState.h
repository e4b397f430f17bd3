// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TimedMessage.h"
#include "core/RecordListModel.h"
#include "services/browser/AddressBarState.h"
#include "services/browser/BrowserTabs.h"
#include "shell/alerts/AlertService.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

class Timer;

/// One tab as the tab strip and the page area show it.
struct BrowserTabRow {
    int id = 0;
    QString viewKey;
    QString keepAliveId;
    QString url;
    QString label; // the title, else the address
    bool hasTitle = false;
    bool isLoading = false;
    bool hasError = false;
    bool operator==(const BrowserTabRow &) const = default;
};

class BrowserTabListModel : public RecordListModel<BrowserTabRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("from BrowserScreenState.tabs")
public:
    enum Role { IdRole = Qt::UserRole + 1, ViewKeyRole, KeepAliveRole, UrlRole, LabelRole, LoadingRole, ErrorRole };
    explicit BrowserTabListModel(QObject *parent = nullptr);
};

/// What the browser screen asks of the world, so tests can answer it.
struct BrowserScreenPorts {
    /// A dialog's answer (the chosen action's value; invalid when dismissed).
    std::function<QCoro::Task<QVariant>(AlertOptions)> ask;
    /// An address given to the system's external application; false when nothing took it.
    std::function<bool(const QUrl &, bool externalApplication)> launch;
    /// A save path for a downloaded file, none when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)> savePath;
};

/// The in-app browser screen: the tabs of BrowserTabManager, the address bar, the page events of
/// each tab's view, back handling, the page actions and the clearing of browsing data. Views
/// reach it through BrowserViewHost while it is mounted; a screen that is gone hears nothing.
class BrowserScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString initialUrl READ initialUrl WRITE setInitialUrl NOTIFY initialUrlChanged)
    Q_PROPERTY(pm::ListModelBase *tabs READ tabs CONSTANT)
    Q_PROPERTY(pm::AddressBarState *addressBar READ addressBar CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(int tabCount READ tabCount NOTIFY changed)
    Q_PROPERTY(int currentTabId READ currentTabId NOTIFY changed)
    Q_PROPERTY(QString currentUrl READ currentUrl NOTIFY changed)
    Q_PROPERTY(QString displayUrl READ currentDisplayUrl NOTIFY changed)
    Q_PROPERTY(bool currentLoading READ currentLoading NOTIFY changed)
    Q_PROPERTY(bool currentHasError READ currentHasError NOTIFY changed)
    Q_PROPERTY(QString currentErrorText READ currentErrorText NOTIFY changed)
    Q_PROPERTY(pm::TabProgress *currentProgress READ currentProgress NOTIFY changed)
    Q_PROPERTY(QColor barColor READ barColor NOTIFY changed)
    Q_PROPERTY(bool hasThemeColor READ hasThemeColor NOTIFY changed)
    Q_PROPERTY(bool findBarVisible READ findBarVisible NOTIFY findChanged)
    Q_PROPERTY(QString findCounter READ findCounter NOTIFY findChanged)
    Q_PROPERTY(bool bookmarked READ bookmarked NOTIFY bookmarkChanged)
    Q_PROPERTY(bool webSettingsReady READ webSettingsReady NOTIFY webSettingsChanged)
    Q_PROPERTY(bool mixedContentAllowed READ mixedContentAllowed NOTIFY webSettingsChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QVariantList recentHistory READ recentHistory NOTIFY recentHistoryChanged)
    Q_PROPERTY(bool canLeave READ canLeave NOTIFY leaveRequested)

public:
    static constexpr int kMaxTabs = 8;
    static constexpr qint64 kMessageMs = 4000;
    static constexpr qint64 kImageTimeoutMs = 30'000;
    static constexpr qint64 kMaxImageBytes = 50LL * 1024 * 1024;

    explicit BrowserScreenState(QObject *parent = nullptr);
    BrowserScreenState(BrowserScreenPorts ports, QObject *parent = nullptr);
    ~BrowserScreenState() override;

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QString initialUrl() const { return m_initialUrl; }
    void setInitialUrl(const QString &url);
    [[nodiscard]] ListModelBase *tabs() { return &m_tabs; }
    [[nodiscard]] AddressBarState *addressBar() { return &m_address; }
    [[nodiscard]] int currentIndex() const;
    [[nodiscard]] int tabCount() const;
    [[nodiscard]] int currentTabId() const;
    [[nodiscard]] QString currentUrl() const;
    [[nodiscard]] QString currentDisplayUrl() const;
    [[nodiscard]] bool currentLoading() const;
    [[nodiscard]] bool currentHasError() const;
    [[nodiscard]] QString currentErrorText() const;
    [[nodiscard]] TabProgress *currentProgress() const;
    [[nodiscard]] QColor barColor() const;
    [[nodiscard]] bool hasThemeColor() const;
    [[nodiscard]] bool findBarVisible() const { return m_findBarVisible; }
    [[nodiscard]] QString findCounter() const;
    [[nodiscard]] std::optional<int> findMatchCount() const { return m_findMatchCount; }
    [[nodiscard]] bool bookmarked() const { return m_bookmarked.value_or(false); }
    [[nodiscard]] bool webSettingsReady() const;
    [[nodiscard]] bool mixedContentAllowed() const;
    [[nodiscard]] QString message() const { return m_message.text(); }
    [[nodiscard]] QVariantList recentHistory() const { return m_recent; }
    [[nodiscard]] bool canLeave() const { return m_canLeave; }

    /// The screen is shown: opens or picks the tab, pushes the web settings. Once.
    Q_INVOKABLE void start();

    // Tabs and navigation
    Q_INVOKABLE void openInNewTab(const QString &address);
    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void closeTabById(int tabId);
    Q_INVOKABLE void loadInCurrentTab(const QString &text);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    Q_INVOKABLE void reloadOrStop();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void beginEditing();
    /// True while the back gesture is used up inside the screen.
    Q_INVOKABLE bool handleBack();
    Q_INVOKABLE void openLibrary(const QString &route);

    // Page events of the tab views
    Q_INVOKABLE void setTabController(int tabId, const QString &viewKey, QObject *controller);
    Q_INVOKABLE void onTabStateChanged(int tabId, const QVariant &title, const QString &url, bool isLoading,
                                       int progress, bool hasError);
    Q_INVOKABLE void onTabThemeColor(int tabId, const QVariant &content);
    Q_INVOKABLE void onTabLoadError(int tabId, const QString &description);
    Q_INVOKABLE void onTabCrashed(int tabId);
    Q_INVOKABLE void onTabExternalLink(int tabId, const QString &address, const QString &pageUrl);
    Q_INVOKABLE void onTabNewWindow(const QString &address);
    Q_INVOKABLE void onTabLongPress(int kind, const QString &extra);
    Q_INVOKABLE void onTabDownload(const QString &address);
    Q_INVOKABLE void onTabFindResult(int tabId, int activeMatch, int matches, bool done);

    // Page actions
    Q_INVOKABLE void onMenuAction(const QString &value);
    Q_INVOKABLE void showFindBar();
    Q_INVOKABLE void toggleFindBar();
    Q_INVOKABLE void onFindChanged(const QString &text);
    Q_INVOKABLE void findNext(bool backward);
    Q_INVOKABLE void shareCurrentPage();
    Q_INVOKABLE void copyCurrentUrl();
    Q_INVOKABLE void toggleBookmarkNow();
    Q_INVOKABLE void toggleAlwaysExternalNow(const QString &url);
    Q_INVOKABLE void clearBrowsingDataNow(int rangeIndex, bool history, bool cookies, bool cachedFiles);
    Q_INVOKABLE void exitBrowserNow();

    QCoro::Task<void> toggleBookmark();
    QCoro::Task<void> toggleAlwaysExternal(QString url);
    QCoro::Task<void> showLinkActions(QString link);
    QCoro::Task<void> showImageActions(QString image);
    QCoro::Task<void> downloadImage(QString image);
    QCoro::Task<void> handleDownloadRequest(QString address);
    /// True when every step that ran succeeded.
    QCoro::Task<bool> clearBrowsingData(int rangeIndex, bool history, bool cookies, bool cachedFiles);
    QCoro::Task<void> confirmCrash(int tabId);
    QCoro::Task<void> exitBrowser();
    QCoro::Task<void> closeTab(std::shared_ptr<BrowserTab> tab);
    /// Pushes the user agent and the mixed-content choice to every open tab when they changed.
    void applyWebSettings();

    void showMessage(const QString &text);
    /// Where a downloaded image is written before it is offered to the save dialog.
    [[nodiscard]] static QString privateDownloadDir();

signals:
    void textsChanged();
    void initialUrlChanged();
    void changed();
    void findChanged();
    void bookmarkChanged();
    void webSettingsChanged();
    void messageChanged();
    void recentHistoryChanged();
    /// The screen leaves itself (canLeave is now true).
    void leaveRequested();
    void routeRequested(const QString &route);
    void focusAddressRequested();
    /// The clear-data dialog opens (its choices come back through clearBrowsingDataNow).
    void clearDataRequested();

private:
    [[nodiscard]] std::shared_ptr<BrowserTab> tabById(int tabId) const;
    [[nodiscard]] std::shared_ptr<BrowserTab> current() const;
    std::shared_ptr<BrowserTab> createTab(const QString &url);
    void openOrSwitchTo(const QString &url);
    void refreshBookmarkState();
    void rebuild();
    void loadRecentHistory();
    void leave();
    void openLink(const QString &address);
    QCoro::Task<void> launchExternal(QString address);
    QCoro::Task<void> askAndLaunchOther(QString address, QString pageUrl);
    QCoro::Task<void> copyLink(QString text);
    QCoro::Task<QVariant> ask(AlertOptions options);
    QCoro::Task<bool> writeImage(QUrl url, QString path);
    static void invoke(QObject *controller, const char *method, const QVariantList &args = {});

    BrowserScreenPorts m_ports;
    BrowserTabListModel m_tabs;
    AddressBarState m_address;
    QString m_initialUrl;
    bool m_started = false;
    bool m_findBarVisible = false;
    QString m_findText;
    int m_findActiveIndex = 0;
    std::optional<int> m_findMatchCount;
    std::optional<bool> m_bookmarked;
    bool m_canLeave = false;
    TimedMessage m_message{kMessageMs};
    QVariantList m_recent;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pm
