// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupEssenceState.h"

#include "GroupTexts.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "models/RecordReaders.h"
#include "screens/chat/header/EssenceMessageTile.h"
#include "services/api/GroupsApi.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/MessageActionsApi.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace pm {

namespace {

// Loads a group's essence messages and pairs each id with its message from the room's cached
// history. runLoad() asks for the id list, reads older pages until the ids are found or a limit is
// met, and fills m_ids and m_messages, from which rebuild() makes the rows. A removal goes to the
// server first and then runs the same load without the loading state. Members are written only
// after the last await, so a failed load leaves the earlier rows in place.
struct Credentials {
    qint64 uid = 0;
    QString password;
};

Credentials credentials()
{
    const AuthState &auth = AuthState::instance();
    return Credentials{auth.uid().value_or(0), auth.password().value_or(QString())};
}

// Messages without a mid are passed over, as they cannot match an essence id.
QSet<qint64> serverIds(const ChatMessageList &messages)
{
    QSet<qint64> ids;
    for (const ChatMessage &m : messages) {
        if (m.mid())
            ids.insert(*m.mid());
    }
    return ids;
}

// True for an empty wanted list, so a group without essence messages causes no older pages to be
// read.
bool allPresent(const QList<qint64> &wanted, const QSet<qint64> &loaded)
{
    return std::all_of(wanted.cbegin(), wanted.cend(), [&](qint64 id) { return loaded.contains(id); });
}

} // namespace

GroupEssenceRows::GroupEssenceRows(QObject *parent)
    : RecordListModel(
        {
            {MidRole, "mid", [](const GroupEssenceRow &r) { return QVariant(r.mid); }},
            {TileRole, "tile", [](const GroupEssenceRow &r) { return QVariant(r.tile); }},
        },
        [](const GroupEssenceRow &r) { return QString::number(r.mid); }, parent)
{}

GroupEssenceState::GroupEssenceState(QObject *parent) : QObject(parent)
{
    // The tiles are built again along with the texts, since rows already in the model would
    // otherwise keep what was made under the former language.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        rebuild();
    });
}

// m_gidSet, not the value, marks the id as given, so a later call is ignored even if the first one
// passed 0.
void GroupEssenceState::setGid(qint64 gid)
{
    if (m_gidSet)
        return;
    m_gidSet = true;
    m_gid = gid;
    emit changed();
    load(true);
}

QVariantMap GroupEssenceState::texts() const { return groups::texts(groups::Page::Essence); }

// An id whose message was not found still gets a row, made from an empty optional. All tiles of
// one pass share the same current time.
void GroupEssenceState::rebuild()
{
    QList<GroupEssenceRow> rows;
    rows.reserve(m_ids.size());
    const qint64 now = nowMs();
    for (qint64 id : std::as_const(m_ids))
        rows.append(GroupEssenceRow{id, essenceTileRow(id, m_messages.value(id), now)});
    m_rows.setRows(std::move(rows));
}

void GroupEssenceState::load(bool showLoading)
{
    runDetached(runLoad(showLoading), QStringLiteral("GroupEssence.load"));
}

// Site administrators are accepted without a request. For others the first member entry with the
// viewer's uid decides: owner or admin, in any letter case, gives the right. Nothing after the
// await touches this object; runLoad() checks its own pointer afterwards.
QCoro::Task<bool> GroupEssenceState::checkCanManage()
{
    const AuthState &auth = AuthState::instance();
    if (auth.profile() && auth.profile()->isAdminRole())
        co_return true;
    try {
        const Credentials me = credentials();
        const std::optional<Json> reply = co_await api::getGroupMembers(me.uid, me.password, m_gid);
        const Json *members = reply ? json::member(*reply, "members") : nullptr;
        if (!members || !members->is_array())
            co_return false;
        for (const Json &m : *members) {
            const Json *uid = m.is_object() ? json::member(m, "uid") : nullptr;
            if (!uid || parseLooseInt(*uid) != me.uid)
                continue;
            const QString role = json::string(m, "role").value_or(QString()).toLower();
            co_return role == QLatin1String("owner") || role == QLatin1String("admin");
        }
    } catch (...) {
        // No right when it cannot be told.
    }
    co_return false;
}

QCoro::Task<void> GroupEssenceState::runLoad(bool showLoading)
{
    QPointer self(this);
    const qint64 gid = m_gid;
    if (showLoading) {
        m_loading = true;
        emit changed();
    }
    try {
        const Credentials me = credentials();
        const std::optional<EssenceQueryResult> essence = co_await api::queryEssence(me.uid, me.password, gid);
        if (!self)
            co_return;
        if (!essence)
            throw std::runtime_error("Failed to load essence messages");
        // The room key is the letter G and the group id, so group 12 is room G12.
        const QString room = QStringLiteral("G") + QString::number(gid);
        ChatDataService &data = ChatDataService::instance();
        MessagePage page = co_await data.loadRoomMessages(room);
        if (!self)
            co_return;
        ChatMessageList cached = data.messagesFor(room);
        QSet<qint64> loaded = serverIds(cached);
        int older = 0;
        // Stops when all ids are found, no older page exists, or 10 older pages were read, which
        // makes 11 pages with the newest.
        while (!allPresent(essence->mids, loaded) && page.hasMore && older < kMaxOlderPages) {
            const qsizetype before = cached.size();
            page = co_await data.loadOlderMessages(room);
            if (!self)
                co_return;
            data.touchRoom(room);
            cached = data.messagesFor(room);
            loaded = serverIds(cached);
            ++older;
            // A page that adds nothing to the cache ends the search even if hasMore is still true.
            if (cached.size() == before)
                break;
        }
        QHash<qint64, ChatMessage> byId;
        for (const ChatMessage &m : std::as_const(cached)) {
            if (m.mid())
                byId.insert(*m.mid(), m);
        }
        QList<qint64> ids = essence->mids;
        // Descending ids put the newest first: 7, 42, 19 becomes 42, 19, 7.
        std::sort(ids.begin(), ids.end(), std::greater<qint64>());
        const bool manage = co_await checkCanManage();
        if (!self)
            co_return;
        m_ids = ids;
        m_messages.clear();
        for (qint64 id : std::as_const(m_ids)) {
            const auto it = byId.constFind(id);
            // Ids not found are stored as empty optionals, so m_messages has an entry for each
            // listed id.
            m_messages.insert(id, it == byId.cend() ? std::nullopt : std::optional<ChatMessage>(*it));
        }
        m_canManage = manage;
        m_loading = false;
        m_loadFailed = false;
        rebuild();
        emit changed();
    } catch (...) {
        appLogger().error(QStringLiteral("GroupEssence load failed"), currentFailureText());
        if (!self)
            co_return;
        m_loading = false;
        m_loadFailed = true;
        emit changed();
    }
}

void GroupEssenceState::removeEssence(qint64 mid)
{
    runDetached(runRemoveEssence(mid), QStringLiteral("GroupEssence.removeEssence"));
}

QCoro::Task<void> GroupEssenceState::runRemoveEssence(qint64 mid)
{
    QPointer self(this);
    const Credentials me = credentials();
    const bool ok = co_await api::removeEssence(me.uid, me.password, m_gid, mid);
    if (!self)
        co_return;
    // Reloads without the loading flag, so the list stays visible until the new one replaces it.
    if (ok)
        co_await runLoad(false);
    else
        SnackbarService::instance().show(groups::text(groups::Page::Essence, QStringLiteral("operationFailed")));
}

} // namespace pm
