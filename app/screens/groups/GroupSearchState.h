// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonType.h"
#include "core/RecordListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

namespace group_search {
/// A query that names a group id: optional sign and decimal digits, or "0x" and hex digits,
/// within 64 bits, blanks around it allowed. None for anything else (a name search).
[[nodiscard]] std::optional<qint64> groupIdQuery(const QString &query);
/// "open", "approval" or "inviteOnly": the badge of a result row.
[[nodiscard]] QString badgeKey(const Json &row);
} // namespace group_search

/// One result row as the list shows it, with the whole row for the profile page.
struct GroupSearchRow {
    qint64 gid = 0;
    bool hasGid = false;
    QString groupname;
    QString badge;
    QString enterHint;
    QString introduction;
    QString avatarUrl;
    QVariantMap row;
    bool operator==(const GroupSearchRow &) const = default;
};

class GroupSearchRows : public RecordListModel<GroupSearchRow> {
public:
    enum Role { GidRole = Qt::UserRole + 1, NameRole, BadgeRole, HintRole, IntroductionRole, AvatarRole, RowRole };
    explicit GroupSearchRows(QObject *parent = nullptr);
};

/// "/group/search": a group by its id, or groups by name.
class GroupSearchState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(bool hasSearched READ hasSearched NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *results READ results CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit GroupSearchState(QObject *parent = nullptr);

    [[nodiscard]] bool searching() const { return m_searching > 0; }
    [[nodiscard]] bool hasSearched() const { return m_hasSearched; }
    [[nodiscard]] ListModelBase *results() { return &m_rows; }
    [[nodiscard]] const QList<Json> &resultMaps() const { return m_results; }
    [[nodiscard]] QVariantMap texts() const;
    /// The route and extra a tap on row i pushes: "/group/<gid>" with {initialData, groupName}.
    Q_INVOKABLE QString routeOf(int i) const;
    Q_INVOKABLE QVariantMap extraOf(int i) const;

    Q_INVOKABLE void searchGroup(const QString &query);
    QCoro::Task<void> runSearch(QString query);
    QCoro::Task<void> initBaseUrl();

signals:
    void changed();
    void textsChanged();

private:
    void rebuild();

    int m_searching = 0;
    bool m_hasSearched = false;
    quint64 m_number = 0;
    std::optional<QString> m_baseUrl;
    QList<Json> m_results;
    GroupSearchRows m_rows;
};

} // namespace pm
