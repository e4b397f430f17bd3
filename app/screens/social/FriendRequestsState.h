// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/FriendRecords.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// One row of the requests page: the request and whether its requester's answer is in flight.
struct FriendRequestRow {
    FriendRequest request;
    bool busy = false;
    bool operator==(const FriendRequestRow &) const = default;
};

/// Rows by position (one requester may have sent several): uid, username, sign, message, time
/// (empty without a request time) and busy.
class FriendRequestRows : public RecordListModel<FriendRequestRow> {
public:
    explicit FriendRequestRows(QObject *parent = nullptr);
};

/// "/friends/requests": the requests addressed to the signed-in user, each accepted or rejected.
/// A result that comes back after the page closed, or under another account, is dropped.
class FriendRequestsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *requests READ requests CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit FriendRequestsState(QObject *parent = nullptr);

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] FriendRequestRows *requests() { return &m_rows; }
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool isBusy(qint64 uid) const { return m_busy.contains(uid); }

    Q_INVOKABLE void load();
    /// Answers the request of a row: allow when accepting, reject otherwise.
    Q_INVOKABLE void handle(int row, bool accept);

    QCoro::Task<void> runLoad();
    QCoro::Task<void> runHandle(FriendRequest request, bool accept);

signals:
    void changed();
    void textsChanged();

private:
    void showRows();

    bool m_loading = true;
    bool m_failed = false;
    QList<FriendRequest> m_requests;
    QSet<qint64> m_busy;
    FriendRequestRows m_rows;
};

} // namespace pm
