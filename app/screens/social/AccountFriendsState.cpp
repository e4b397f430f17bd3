// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccountFriendsState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/FriendsApi.h"
#include "services/api/info/AccountLookups.h"
#include "services/l10n/L10n.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/PresenceService.h"
#include "shell/alerts/SnackbarService.h"

#include <QSet>

namespace pm {

namespace {

// Keeps the friends and blocked users of an account section and of two sheets opened from it. The
// section rebuilds its friend rows from the chat store on store, presence and language signals,
// and fetches the blocked uids and their profiles from the server. When sheetOpening fires, each
// sheet copies the section's current list and works from that copy. An unblock goes from the sheet
// through the section to the server, and on success each of the two drops the uid from its own
// list. Code that resumes after a wait checks a QPointer before it touches its object.
QString blockedName(qint64 uid, const std::optional<UserProfile> &profile)
{
    if (profile && !profile->username.isEmpty())
        return profile->username;
    return u'U' + QString::number(uid);
}

// The subtitle is worked out here and stored in the row, so it stays as it is until the rows are
// built again; presence and language signals therefore lead back here.
QList<social::FriendRow> friendRows(const QList<ContactEntry> &contacts)
{
    QList<social::FriendRow> rows;
    rows.reserve(contacts.size());
    for (const ContactEntry &c : contacts)
        rows.append({c, social::presenceSubtitle(c)});
    return rows;
}

} // namespace

// Handle and route are derived from the uid when read: uid 42 gives "@U42" and "/user/42".
BlockedRows::BlockedRows(QObject *parent)
    : RecordListModel(
        {
            {Qt::UserRole + 1, "uid", [](const BlockedRow &r) { return QVariant(r.uid); }},
            {Qt::UserRole + 2, "name", [](const BlockedRow &r) { return QVariant(r.name); }},
            {Qt::UserRole + 3, "avatarUrl", [](const BlockedRow &r) { return QVariant(r.avatarUrl); }},
            {Qt::UserRole + 4, "handle",
             [](const BlockedRow &r) { return QVariant(QStringLiteral("@U") + QString::number(r.uid)); }},
            {Qt::UserRole + 5, "route",
             [](const BlockedRow &r) { return QVariant(QStringLiteral("/user/") + QString::number(r.uid)); }},
            {Qt::UserRole + 6, "busy", [](const BlockedRow &r) { return QVariant(r.busy); }},
        },
        [](const BlockedRow &r) { return QString::number(r.uid); }, parent)
{}

// --- The section -------------------------------------------------------------------------------

AccountFriendsState::AccountFriendsState(QObject *parent) : QObject(parent), m_friends(this), m_blocked(this)
{
    // The listener holds a guarded pointer, so a call that comes after this object is gone does
    // nothing.
    QPointer self(this);
    m_listener = ChatDataService::instance().addListener([self] {
        if (self)
            self->rebuildFriends();
    });
    connect(&PresenceService::instance(), &PresenceService::changed, this, &AccountFriendsState::rebuildFriends);
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        rebuildFriends();
        emit changed();
    });
    rebuildFriends();
}

AccountFriendsState::~AccountFriendsState()
{
    if (m_listener && ChatDataService::exists())
        ChatDataService::instance().removeListener(*m_listener);
}

// Splits the contacts into two lists and joins them, which keeps the store's order inside each
// group: A offline, B online, C online comes out as B, C, A. A contact with a negative uid counts
// as offline without asking presence.
QList<ContactEntry> AccountFriendsState::friendsNow() const
{
    QList<ContactEntry> online;
    QList<ContactEntry> offline;
    const PresenceService &presence = PresenceService::instance();
    for (const ContactEntry &c : ChatDataService::instance().contacts()) {
        const qint64 uid = social::friendUid(c.roomKey);
        (uid >= 0 && presence.isOnline(uid) ? online : offline).append(c);
    }
    return online + offline;
}

void AccountFriendsState::rebuildFriends()
{
    const QList<ContactEntry> ordered = friendsNow();
    const PresenceService &presence = PresenceService::instance();
    // Uses the same test as friendsNow, so the count matches the online group at the front of the
    // list.
    const int online = int(std::count_if(ordered.begin(), ordered.end(), [&presence](const ContactEntry &c) {
        const qint64 uid = social::friendUid(c.roomKey);
        return uid >= 0 && presence.isOnline(uid);
    }));
    m_friends.setRows(friendRows(ordered));
    if (online != m_onlineCount) {
        m_onlineCount = online;
        emit changed();
    }
}

QString AccountFriendsState::friendsSummary() const
{
    if (m_friends.rows().isEmpty())
        return {};
    return social::textWith(QStringLiteral("online"), QStringLiteral("<n>"), QString::number(m_onlineCount));
}

QString AccountFriendsState::blockedSummary() const
{
    if (!m_blockedUids || m_blockedUids->isEmpty())
        return {};
    return social::textWith(QStringLiteral("blockedCount"), QStringLiteral("<n>"),
                            QString::number(m_blockedUids->size()));
}

QString AccountFriendsState::blockedEmptyText() const
{
    return social::text(m_blockedFailed ? QStringLiteral("operationFailed") : QStringLiteral("nobodyBlocked"));
}

void AccountFriendsState::rebuildBlocked()
{
    QList<BlockedRow> rows;
    for (const qint64 uid : m_blockedUids.value_or(QList<qint64>())) {
        // An empty optional comes back both for a uid not looked up yet and for one stored without
        // a profile; either way the row falls back to the U name and no picture.
        const std::optional<UserProfile> profile = m_profiles.value(uid);
        rows.append({uid, blockedName(uid, profile), profile ? profile->avatarUrl().value_or(QString()) : QString()});
    }
    m_blocked.setRows(rows);
}

void AccountFriendsState::start()
{
    if (m_started)
        return;
    m_started = true;
    ChatDataService &data = ChatDataService::instance();
    // Contacts are fetched only when the store has none and someone is signed in. Both loads run
    // detached, so the blocked list doesn't wait for the contacts.
    if (data.contacts().isEmpty() && social::signedInAccount())
        runDetached(data.loadContactsAndRooms(), QStringLiteral("AccountFriendsSection.loadContactsAndRooms"));
    runDetached(loadBlocked(), QStringLiteral("AccountFriendsSection._loadBlocked"));
}

QCoro::Task<void> AccountFriendsState::loadBlocked()
{
    const std::optional<social::Account> account = social::signedInAccount();
    if (!account)
        co_return;
    QPointer self(this);
    m_loadingBlocked = true;
    m_blockedFailed = false;
    emit changed();
    try {
        std::optional<QList<qint64>> list = co_await api::getBlockedUsers(account->uid, account->password);
        // The account taken at the start is compared again after each wait, because the section
        // and the sign-in can both change while a request runs.
        if (!self || !social::stillSignedIn(*account))
            co_return;
        const QList<qint64> uids = list.value_or(QList<qint64>());
        QList<qint64> missing;
        for (const qint64 uid : uids) {
            // Profiles stay cached across loads, and a uid listed twice is asked for once: with 5
            // cached, the answer 5, 7, 7 leaves only 7 to look up.
            if (!m_profiles.contains(uid) && !missing.contains(uid))
                missing.append(uid);
        }
        // One batched lookup with at most six single ones behind it, never a burst per uid.
        QMap<qint64, std::optional<UserProfile>> found;
        if (!missing.isEmpty()) {
            QMap<qint64, std::optional<UserProfile>> got = co_await api::getUsersByUids(account->baseUrl, missing);
            found = std::move(got);
        }
        if (!self || !social::stillSignedIn(*account))
            co_return;
        // A uid without a profile in the answer is stored too, as an empty optional, so contains()
        // finds it and later loads don't ask for it again.
        for (const qint64 uid : missing)
            m_profiles.insert(uid, found.value(uid));
        // Set only once the profiles are in, so new rows appear with their names; a failure before
        // this point leaves the previous list in place.
        m_blockedUids = uids;
        m_loadingBlocked = false;
        rebuildBlocked();
        emit changed();
    } catch (...) {
        appLogger().error(QStringLiteral("AccountFriendsSection._loadBlocked failed"), currentFailureText());
        if (!self || !social::stillSignedIn(*account))
            co_return;
        m_blockedFailed = true;
        m_loadingBlocked = false;
        emit changed();
    }
}

QCoro::Task<bool> AccountFriendsState::unblock(qint64 uid)
{
    const std::optional<social::Account> account = social::signedInAccount();
    if (!account)
        co_return false;
    QPointer self(this);
    const bool ok = co_await api::unblockUser(account->uid, account->password, uid);
    // The list is edited only if section and account are unchanged, yet the server's answer is
    // returned either way, so the caller can report it.
    if (ok && self && social::stillSignedIn(*account) && m_blockedUids) {
        m_blockedUids->removeAll(uid);
        rebuildBlocked();
        emit changed();
    }
    co_return ok;
}

// --- The friends sheet -------------------------------------------------------------------------

FriendsSheetState::FriendsSheetState(QObject *parent) : QObject(parent), m_rows(this)
{
    connect(&PresenceService::instance(), &PresenceService::changed, this, &FriendsSheetState::updateSubtitles);
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        updateSubtitles();
    });
}

void FriendsSheetState::setSection(AccountFriendsState *section)
{
    if (m_section == section)
        return;
    // The old section's signal is cut first; otherwise its openings would still replace this
    // sheet's rows.
    disconnect(m_opening);
    m_section = section;
    if (section)
        m_opening = connect(section, &AccountFriendsState::sheetOpening, this, &FriendsSheetState::snapshot);
    snapshot();
    emit sectionChanged();
}

void FriendsSheetState::snapshot()
{
    m_order = m_section ? m_section->friendsNow() : QList<ContactEntry>();
    updateSubtitles();
}

void FriendsSheetState::updateSubtitles() { m_rows.setRows(friendRows(m_order)); }

void FriendsSheetState::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    emit refreshingChanged();
    QPointer self(this);
    // The pointer is passed as a parameter, since parameters live in the coroutine's own frame,
    // while a lambda's captures would end with the closure when refresh returns.
    auto run = [](QPointer<FriendsSheetState> self) -> QCoro::Task<void> {
        co_await ChatDataService::instance().loadContactsAndRooms();
        if (!self)
            co_return;
        self->m_refreshing = false;
        emit self->refreshingChanged();
    };
    runDetached(run(self), QStringLiteral("FriendsListView.refresh"));
}

// --- The blocked sheet -------------------------------------------------------------------------

BlockedSheetState::BlockedSheetState(QObject *parent) : QObject(parent), m_rows(this)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &BlockedSheetState::textsChanged);
}

void BlockedSheetState::setSection(AccountFriendsState *section)
{
    if (m_section == section)
        return;
    disconnect(m_opening);
    m_section = section;
    if (section)
        m_opening = connect(section, &AccountFriendsState::sheetOpening, this, &BlockedSheetState::snapshot);
    snapshot();
    emit sectionChanged();
}

void BlockedSheetState::snapshot()
{
    m_list = m_section ? m_section->blockedRows() : QList<BlockedRow>();
    m_inFlight.reset();
    showRows();
}

void BlockedSheetState::showRows()
{
    QList<BlockedRow> rows = m_list;
    // An empty m_inFlight equals no uid; with 42 in flight, only the row of uid 42 is marked busy.
    // The marks go into a copy, so m_list stays untouched.
    for (BlockedRow &r : rows)
        r.busy = m_inFlight == r.uid;
    m_rows.setRows(rows);
}

void BlockedSheetState::unblock(qint64 uid)
{
    runDetached(runUnblock(uid), QStringLiteral("BlockedUsersList.unblock"));
}

QCoro::Task<void> BlockedSheetState::runUnblock(qint64 uid)
{
    m_inFlight = uid;
    showRows();
    QPointer self(this);
    QPointer<AccountFriendsState> section = m_section;
    // Stays false when the section is gone, which ends in the operationFailed message.
    bool ok = false;
    if (section) {
        const bool done = co_await section->unblock(uid);
        ok = done;
    }
    if (!self)
        co_return;
    // Only the newest unblock owns the indicator; an earlier one's row shows its button again.
    if (m_inFlight == uid)
        m_inFlight.reset();
    // The section edits its own list in its unblock; this takes the row out of the sheet's
    // separate copy.
    if (ok)
        m_list.removeIf([uid](const BlockedRow &r) { return r.uid == uid; });
    showRows();
    SnackbarService::instance().show(
        social::text(ok ? QStringLiteral("unblocked") : QStringLiteral("operationFailed")));
}

} // namespace pm
