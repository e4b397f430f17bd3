// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordListModel.h"

namespace pm {

// Supplies the parts of a list model that do not depend on the record type: the count signal, row
// lookup by role name and the fetch state shown to QML. Both setters emit only on a real change,
// so bindings are not re-evaluated needlessly.
ListModelBase::ListModelBase(QObject *parent) : QAbstractListModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &ListModelBase::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ListModelBase::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &ListModelBase::countChanged);
}

QVariantMap ListModelBase::get(int row) const
{
    QVariantMap out;
    if (row < 0 || row >= rowCount())
        return out;
    const QModelIndex at = index(row);
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        out.insert(QString::fromUtf8(it.value()), data(at, it.key()));
    return out;
}

void ListModelBase::retryFetch()
{
    // The error has to go first: canFetchMore() refuses while one is set, and fetchMore() would
    // return without asking.
    setFetchError({});
    fetchMore({});
}

void ListModelBase::setFetching(bool on)
{
    if (m_fetching == on)
        return;
    m_fetching = on;
    emit fetchingChanged();
}

void ListModelBase::setFetchError(const QString &error)
{
    if (m_fetchError == error)
        return;
    m_fetchError = error;
    emit fetchErrorChanged();
}

} // namespace pm
