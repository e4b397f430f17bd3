// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/ChatMessage.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// One essence tile: the mid and what EssenceMessageTile shows of it.
struct GroupEssenceRow {
    qint64 mid = 0;
    QVariantMap tile;
    bool operator==(const GroupEssenceRow &) const = default;
};

class GroupEssenceRows : public RecordListModel<GroupEssenceRow> {
public:
    enum Role { MidRole = Qt::UserRole + 1, TileRole };
    explicit GroupEssenceRows(QObject *parent = nullptr);
};

/// A group's essence messages, newest first, found in the room's history; the group's managers
/// and the site's administrators may take one out.
class GroupEssenceState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 gid READ gid WRITE setGid NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *rows READ rows CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    /// Older history pages one load reads at most, on top of the newest one.
    static constexpr int kMaxOlderPages = 10;

    explicit GroupEssenceState(QObject *parent = nullptr);

    [[nodiscard]] qint64 gid() const { return m_gid; }
    /// Set once; starts the first load.
    void setGid(qint64 gid);
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool loadFailed() const { return m_loadFailed; }
    [[nodiscard]] bool canManage() const { return m_canManage; }
    [[nodiscard]] int count() const { return int(m_ids.size()); }
    [[nodiscard]] const QList<qint64> &essenceIds() const { return m_ids; }
    [[nodiscard]] const QHash<qint64, std::optional<ChatMessage>> &messagesById() const { return m_messages; }
    [[nodiscard]] ListModelBase *rows() { return &m_rows; }
    [[nodiscard]] QVariantMap texts() const;

    Q_INVOKABLE void load(bool showLoading = true);
    Q_INVOKABLE void removeEssence(qint64 mid);
    QCoro::Task<void> runLoad(bool showLoading = true);
    QCoro::Task<void> runRemoveEssence(qint64 mid);
    QCoro::Task<bool> checkCanManage();

signals:
    void changed();
    void textsChanged();

private:
    void rebuild();

    qint64 m_gid = 0;
    bool m_gidSet = false;
    QList<qint64> m_ids;
    QHash<qint64, std::optional<ChatMessage>> m_messages;
    bool m_loading = true;
    bool m_canManage = false;
    bool m_loadFailed = false;
    GroupEssenceRows m_rows;
};

} // namespace pm
