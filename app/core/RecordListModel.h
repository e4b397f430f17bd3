// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PageSource.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace pm {

/// What QML sees of every list: the rows through their role names, the count, and the state of
/// the page being fetched.
class ListModelBase : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a list comes from its state object")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool fetching READ fetching NOTIFY fetchingChanged)
    /// Why the last page failed; "" when it did not. A failed list fetches again on retryFetch().
    Q_PROPERTY(QString fetchError READ fetchError NOTIFY fetchErrorChanged)
public:
    explicit ListModelBase(QObject *parent = nullptr);

    [[nodiscard]] int count() const { return rowCount(); }
    [[nodiscard]] bool fetching() const { return m_fetching; }
    [[nodiscard]] QString fetchError() const { return m_fetchError; }

    /// Row `row` as a map of its role names (empty outside the list).
    Q_INVOKABLE QVariantMap get(int row) const;
    /// Asks again for the page that failed.
    Q_INVOKABLE void retryFetch();

signals:
    void countChanged();
    void fetchingChanged();
    void fetchErrorChanged();

protected:
    void setFetching(bool on);
    void setFetchError(const QString &error);

private:
    bool m_fetching = false;
    QString m_fetchError;
};

/// A list of immutable records. Each role reads one value of a record; the list changes only
/// through row signals: setRows() works out moves, inserts, removals and the exact roles that
/// changed between the shown rows and the new ones, so views keep their items and positions.
/// With page sources set, canFetchMore()/fetchMore() append their pages: the first source (the
/// local store) until it has no more, then the next (the server).
template <typename T>
class RecordListModel : public ListModelBase {
public:
    struct Role {
        int role;
        QByteArray name;
        std::function<QVariant(const T &)> value;
    };
    /// What makes a row the same row in the next list; without one rows are matched by position.
    using KeyOf = std::function<QString(const T &)>;
    using Source = std::shared_ptr<PageSource<T>>;

    explicit RecordListModel(QList<Role> roles, KeyOf keyOf = {}, QObject *parent = nullptr)
        : ListModelBase(parent), m_roles(std::move(roles)), m_keyOf(std::move(keyOf))
    {}

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const Role *r = findRole(role);
        return r ? r->value(m_rows.at(index.row())) : QVariant();
    }

    [[nodiscard]] QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (const Role &r : m_roles)
            names.insert(r.role, r.name);
        return names;
    }

    [[nodiscard]] const QList<T> &rows() const { return m_rows; }
    [[nodiscard]] const T &at(int row) const { return m_rows.at(row); }

    /// Makes the list show `next`, emitting only what differs.
    void setRows(const QList<T> &next)
    {
        if (m_keyOf)
            diffByKey(next);
        else
            diffByPosition(next);
    }

    void insertRecord(int row, T value)
    {
        row = qBound(0, row, int(m_rows.size()));
        beginInsertRows({}, row, row);
        m_rows.insert(row, std::move(value));
        endInsertRows();
    }

    void appendRecords(const QList<T> &values)
    {
        if (values.isEmpty())
            return;
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + values.size()) - 1);
        m_rows.append(values);
        endInsertRows();
    }

    void removeRecord(int row)
    {
        if (row < 0 || row >= m_rows.size())
            return;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }

    /// Puts `value` in place of row `row`: one dataChanged with the roles that differ, none when equal.
    void replaceRecord(int row, T value)
    {
        if (row < 0 || row >= m_rows.size())
            return;
        const QList<int> roles = changedRoles(m_rows.at(row), value);
        m_rows[row] = std::move(value);
        if (!roles.isEmpty())
            emit dataChanged(index(row), index(row), roles);
    }

    /// Starts paging over: the rows go, the next fetch asks the first source for the first page.
    void setPageSources(QList<Source> sources)
    {
        ++m_generation; // a page still on its way belongs to the old sources
        m_sources = std::move(sources);
        m_sourceIndex = 0;
        m_after = QVariant();
        m_pending = false;
        setFetching(false);
        setFetchError({});
        if (!m_rows.isEmpty()) {
            beginRemoveRows({}, 0, int(m_rows.size()) - 1);
            m_rows.clear();
            endRemoveRows();
        }
    }

    /// False while a page is on its way, after a failed page (until retryFetch) and at the end.
    [[nodiscard]] bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && !m_pending && fetchError().isEmpty() && m_sourceIndex < m_sources.size();
    }

    void fetchMore(const QModelIndex &parent) override
    {
        if (!canFetchMore(parent))
            return;
        m_pending = true;
        setFetching(true);
        runDetached(fetchNextPage(), QStringLiteral("RecordListModel.fetchMore"));
    }

private:
    QCoro::Task<void> fetchNextPage()
    {
        QPointer<ListModelBase> self(this);
        const quint64 generation = m_generation;
        const Source source = m_sources.at(m_sourceIndex);
        Page<T> page;
        try {
            Page<T> answered = co_await source->fetchPage(m_after);
            page = std::move(answered);
        } catch (...) {
            page = Page<T>{};
            page.error = describeFailure(std::current_exception());
            appLogger().warning(QStringLiteral("RecordListModel.fetchMore failed"), page.error);
        }
        if (!self || generation != m_generation)
            co_return;
        if (!page.error.isEmpty()) {
            m_pending = false;
            setFetchError(page.error);
            setFetching(false);
            co_return;
        }
        // The rows go in while the page still counts as pending: a view that asks for more on
        // rowsInserted waits for the state below.
        appendRecords(page.rows);
        m_after = page.next;
        if (page.last)
            ++m_sourceIndex;
        m_pending = false;
        setFetching(false);
    }

    [[nodiscard]] const Role *findRole(int role) const
    {
        for (const Role &r : m_roles)
            if (r.role == role)
                return &r;
        return nullptr;
    }

    [[nodiscard]] QList<int> changedRoles(const T &before, const T &after) const
    {
        QList<int> roles;
        for (const Role &r : m_roles)
            if (r.value(before) != r.value(after))
                roles.append(r.role);
        return roles;
    }

    void diffByPosition(const QList<T> &next)
    {
        const int common = int(qMin(m_rows.size(), next.size()));
        for (int i = 0; i < common; ++i)
            replaceRecord(i, next.at(i));
        if (next.size() > m_rows.size())
            appendRecords(next.mid(m_rows.size()));
        else if (next.size() < m_rows.size())
            removeTail(int(next.size()));
    }

    void removeTail(int keep)
    {
        beginRemoveRows({}, keep, int(m_rows.size()) - 1);
        m_rows.remove(keep, m_rows.size() - keep);
        endRemoveRows();
    }

    void diffByKey(const QList<T> &next)
    {
        QSet<QString> nextKeys;
        for (const T &row : next)
            nextKeys.insert(m_keyOf(row));
        // Rows that are gone, as ranges from the end so the earlier rows keep their numbers.
        for (int end = int(m_rows.size()) - 1; end >= 0;) {
            if (nextKeys.contains(m_keyOf(m_rows.at(end)))) {
                --end;
                continue;
            }
            int first = end;
            while (first > 0 && !nextKeys.contains(m_keyOf(m_rows.at(first - 1))))
                --first;
            beginRemoveRows({}, first, end);
            m_rows.remove(first, end - first + 1);
            endRemoveRows();
            end = first - 1;
        }
        // Row i of the new list: here already, further down (a move), or new (an insert; a run
        // of new rows goes in as one range).
        QHash<QString, int> unmatched; // keys of the rows from i on
        for (const T &row : std::as_const(m_rows))
            ++unmatched[m_keyOf(row)];
        for (int i = 0; i < next.size();) {
            const QString key = m_keyOf(next.at(i));
            if (unmatched.value(key) == 0) {
                int end = i + 1;
                while (end < next.size() && unmatched.value(m_keyOf(next.at(end))) == 0)
                    ++end;
                beginInsertRows({}, i, end - 1);
                for (int k = i; k < end; ++k)
                    m_rows.insert(k, next.at(k));
                endInsertRows();
                i = end;
                continue;
            }
            int found = i;
            while (m_keyOf(m_rows.at(found)) != key)
                ++found;
            --unmatched[key];
            if (found != i) {
                beginMoveRows({}, found, found, {}, i);
                m_rows.move(found, i);
                endMoveRows();
            }
            replaceRecord(i, next.at(i));
            ++i;
        }
        // Left over: rows whose key the new list holds fewer times.
        if (m_rows.size() > next.size())
            removeTail(int(next.size()));
    }

    QList<Role> m_roles;
    KeyOf m_keyOf;
    QList<T> m_rows;
    QList<Source> m_sources;
    qsizetype m_sourceIndex = 0;
    QVariant m_after;
    bool m_pending = false;
    quint64 m_generation = 0;
};

} // namespace pm
