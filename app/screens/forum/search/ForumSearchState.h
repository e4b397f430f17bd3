// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "core/JsonFwd.h"

#include "shell/router/AppRouter.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>

namespace pm {

struct ForumSearchPorts {
    std::function<QCoro::Task<QString>()> baseUrl;
    /// The reply object; throws on failure.
    std::function<QCoro::Task<Json>(QString base, QString query)> search;
    [[nodiscard]] static ForumSearchPorts live();
};

/// The rows of one result section: the maps of a reply list, as texts ({} for none); elements that
/// are no maps are skipped. A post's content has its line breaks turned into blanks.
[[nodiscard]] QVariantList forumSearchRows(const Json &reply, const char *section);

/// The state behind ForumSearchPage: the query is sent 350 ms after the last change, a blank one
/// clears the results without a request, and only the newest query's answer is shown (an older
/// one that comes late is dropped). A failed search keeps the results shown.
class ForumSearchState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(pm::router::AppRouter *router MEMBER m_router NOTIFY routerChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY resultsChanged)
    Q_PROPERTY(QVariantList forums READ forums NOTIFY resultsChanged)
    Q_PROPERTY(QVariantList posts READ posts NOTIFY resultsChanged)
    /// Both sections in one list, each row with its "kind" ("forum" or "post") and "first" (it opens
    /// its section).
    Q_PROPERTY(QVariantList results READ results NOTIFY resultsChanged)
    Q_PROPERTY(bool hasResults READ hasResults NOTIFY resultsChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr qint64 kDebounceMs = 350;

    explicit ForumSearchState(QObject *parent = nullptr);
    explicit ForumSearchState(ForumSearchPorts ports, QObject *parent = nullptr);
    ~ForumSearchState() override;

    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] bool loading() const { return m_running > 0; }
    [[nodiscard]] QVariantList forums() const { return m_forums; }
    [[nodiscard]] QVariantList posts() const { return m_posts; }
    [[nodiscard]] QVariantList results() const;
    [[nodiscard]] bool hasResults() const { return !m_forums.isEmpty() || !m_posts.isEmpty(); }
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool debouncing() const { return m_debounce.isActive(); }

    /// Pull-to-refresh: the current text again, at once.
    Q_INVOKABLE void searchAgain();
    QCoro::Task<void> search(QString text);
    Q_INVOKABLE void openForum(const QString &fid);
    Q_INVOKABLE void openPost(const QString &fid, const QString &pid);

signals:
    void queryChanged();
    void routerChanged();
    void resultsChanged();
    void textsChanged();

private:
    ForumSearchPorts m_ports;
    QString m_query;
    QPointer<router::AppRouter> m_router;
    QVariantList m_forums;
    QVariantList m_posts;
    int m_running = 0;
    quint64 m_generation = 0;
    Timer m_debounce;
};

} // namespace pm
