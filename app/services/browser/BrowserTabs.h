// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pm {

/// Keeps one tab's web view alive while it is off screen; releasing it frees that page. The web
/// view fills this in; until then a handle holds nothing.
class KeepAliveHandle {
public:
    virtual ~KeepAliveHandle() = default;
    /// Fresh for every handle.
    [[nodiscard]] virtual QString id() const = 0;
    virtual QCoro::Task<void> release() = 0;
};

/// The tab's page progress as a fraction, for a progress bar to bind.
class TabProgress : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("from a browser tab")
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
public:
    using QObject::QObject;
    [[nodiscard]] double value() const { return m_value; }
    void setValue(double value)
    {
        if (value == m_value)
            return;
        m_value = value;
        emit valueChanged();
    }
signals:
    void valueChanged();

private:
    double m_value = 0.0;
};

/// A tab's find-in-page: the web view reports (active match, number of matches, counting done).
class FindInPage {
public:
    using OnResult = std::function<void(int activeMatch, int matches, bool done)>;
    explicit FindInPage(OnResult onResult) : m_onResult(std::move(onResult)) {}
    void report(int activeMatch, int matches, bool done) const
    {
        if (m_onResult)
            m_onResult(activeMatch, matches, done);
    }

private:
    OnResult m_onResult;
};

/// One open tab; the browser screen changes it from the web view's callbacks.
class BrowserTab {
public:
    BrowserTab(int id, QString url, FindInPage::OnResult onFindResult, std::unique_ptr<KeepAliveHandle> keepAlive);

    [[nodiscard]] int id() const { return m_id; }
    /// The web view's key: a new generation builds a new view for the same tab.
    [[nodiscard]] QString viewKey() const { return QStringLiteral("%1-%2").arg(m_id).arg(generation); }
    [[nodiscard]] KeepAliveHandle &keepAlive() const { return *m_keepAlive; }
    /// Null once the tab is closed.
    [[nodiscard]] TabProgress *progressNotifier() const { return m_progress.get(); }
    [[nodiscard]] const FindInPage &findController() const { return m_find; }

    QString url;
    std::optional<QString> title;
    int progress = 0;
    bool isLoading = false;
    bool hasError = false;
    std::optional<QString> errorText;
    QPointer<QObject> controller; // the web view's controller, once it exists
    int generation = 0;
    std::optional<QColor> themeColor;

private:
    friend class BrowserTabManager;
    const int m_id;
    FindInPage m_find;
    std::unique_ptr<KeepAliveHandle> m_keepAlive;
    std::unique_ptr<TabProgress> m_progress;
};

/// The browser's open tabs for the whole run: leaving the browser keeps them and their pages.
/// It tells nobody of changes; the browser screen redraws after each call it makes. The list and
/// the index change before the first wait, so a redraw right after a call sees the final list.
class BrowserTabManager : public Service<BrowserTabManager> {
    friend class Service<BrowserTabManager>;

public:
    using KeepAliveFactory = std::function<std::unique_ptr<KeepAliveHandle>()>;

    [[nodiscard]] const std::vector<std::shared_ptr<BrowserTab>> &tabs() const { return m_tabs; }
    [[nodiscard]] int currentIndex() const { return m_currentIndex; }
    /// The tab the user switched to; an index outside the list is ignored.
    void setCurrentIndex(int index)
    {
        if (index >= 0 && index < int(m_tabs.size()))
            m_currentIndex = index;
    }
    [[nodiscard]] int nextId() const { return m_nextId; }
    [[nodiscard]] std::shared_ptr<BrowserTab> currentTab() const;
    [[nodiscard]] bool isEmpty() const { return m_tabs.empty(); }

    std::shared_ptr<BrowserTab> addTab(const QString &url, FindInPage::OnResult onFindResult = {});
    /// The first tab whose address is exactly the text.
    [[nodiscard]] std::optional<int> indexOfUrl(const QString &url) const;
    QCoro::Task<void> closeTabAt(int index);
    /// After the page's render process died: a fresh web view for the same tab.
    QCoro::Task<void> resetTab(std::shared_ptr<BrowserTab> tab);
    QCoro::Task<void> closeAll();

    /// The web view's handles; the default holds nothing.
    void setKeepAliveFactory(KeepAliveFactory factory) { m_keepAliveFactory = std::move(factory); }

private:
    BrowserTabManager() = default;
    [[nodiscard]] std::unique_ptr<KeepAliveHandle> makeKeepAlive() const;
    static QCoro::Task<void> dispose(std::shared_ptr<BrowserTab> tab);

    std::vector<std::shared_ptr<BrowserTab>> m_tabs;
    int m_currentIndex = 0;
    int m_nextId = 0;
    KeepAliveFactory m_keepAliveFactory;
};

} // namespace pm
