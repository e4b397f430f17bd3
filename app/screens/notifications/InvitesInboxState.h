// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/ServerNotification.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pm {

/// What a row of the invites inbox offers.
enum class InviteAnswer { none, friendRequest, joinRequest, openGroup };

struct InviteRow {
    ServerNotification entry;
    QString time;
    bool operator==(const InviteRow &) const = default;
};

[[nodiscard]] InviteAnswer inviteAnswerFor(const ServerNotification &entry);

/// The invite entries by position: title, content, time, answer ("none", "friend", "join",
/// "openGroup"), groupKind (a "group." entry), pending (an invitation still under review) and gid.
class InviteRows : public RecordListModel<InviteRow> {
public:
    explicit InviteRows(QObject *parent = nullptr);
};

/// The invites inbox of the chat home: the inbox's invite entries, answered in place. Opening it
/// reloads the inbox in full and then marks the invites read; answers go through the inbox,
/// which drops what was answered.
class InvitesInboxState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *rows READ rows CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit InvitesInboxState(QObject *parent = nullptr);
    ~InvitesInboxState() override;

    [[nodiscard]] bool loading() const;
    [[nodiscard]] InviteRows *rows() { return &m_rows; }
    [[nodiscard]] QVariantMap texts() const;

    /// The full reload, then the invites marked read.
    Q_INVOKABLE void retry();
    /// Accepts (approves) or rejects the request of a row.
    Q_INVOKABLE void answer(int row, bool accept);
    /// The room location of a row's group: "/chat/G<gid>"; empty when it has none.
    Q_INVOKABLE QString groupRoute(int row) const;

    QCoro::Task<void> runRetry();
    QCoro::Task<void> runAnswer(ServerNotification entry, bool accept);

signals:
    void changed();
    void textsChanged();

private:
    void rebuild();

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    InviteRows m_rows;
};

} // namespace pm
