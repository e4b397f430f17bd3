// SPDX-License-Identifier: GPL-3.0-or-later
#include "FriendRequestsState.h"

#include "SocialSupport.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "models/DateTimeFormat.h"
#include "services/api/FriendsApi.h"
#include "services/l10n/L10n.h"
#include "services/realtime/ChatDataService.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>

namespace pm {

// Loads the friend requests of the signed-in account and sends the answers to them. m_requests
// holds the server's list and m_busy the uids whose answer is under way; showRows joins the two
// into the rows of the model, so a change to either shows only after it has run. load and handle
// start their coroutines detached, and both coroutines check that the object and the account are
// still the same once the server has replied.
FriendRequestRows::FriendRequestRows(QObject *parent)
    : RecordListModel(
        {
            {Qt::UserRole + 1, "uid", [](const FriendRequestRow &r) { return QVariant(r.request.uid); }},
            {Qt::UserRole + 2, "username", [](const FriendRequestRow &r) { return QVariant(r.request.username); }},
            {Qt::UserRole + 3, "sign", [](const FriendRequestRow &r) { return QVariant(r.request.sign); }},
            {Qt::UserRole + 4, "message", [](const FriendRequestRow &r) { return QVariant(r.request.message); }},
            {Qt::UserRole + 5, "time",
             [](const FriendRequestRow &r) {
                 // A time of zero or below shows as empty text, not as a date.
                 return QVariant(r.request.requestAt > 0 ? formatEpochSeconds(r.request.requestAt) : QString());
             }},
            {Qt::UserRole + 6, "busy", [](const FriendRequestRow &r) { return QVariant(r.busy); }},
        },
        {}, parent)
{}

FriendRequestsState::FriendRequestsState(QObject *parent) : QObject(parent), m_rows(this)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        // The request times carry no words, but the rows are worked out again all the same.
        showRows();
    });
}

QVariantMap FriendRequestsState::texts() const { return social::texts(); }

void FriendRequestsState::showRows()
{
    QList<FriendRequestRow> rows;
    rows.reserve(m_requests.size());
    for (const FriendRequest &r : m_requests)
        rows.append({r, m_busy.contains(r.uid)});
    m_rows.setRows(rows);
}

void FriendRequestsState::load() { runDetached(runLoad(), QStringLiteral("FriendRequests.load")); }

QCoro::Task<void> FriendRequestsState::runLoad()
{
    const std::optional<social::Account> account = social::signedInAccount();
    if (!account) {
        // Without an account nothing is fetched; a loading state left on is ended, and changed
        // goes out only in that case.
        if (m_loading) {
            m_loading = false;
            emit changed();
        }
        co_return;
    }
    m_loading = true;
    m_failed = false;
    emit changed();
    QPointer self(this);
    std::optional<QList<FriendRequest>> list = co_await api::queryFriendRequests(account->uid, account->password);
    if (!self || !social::stillSignedIn(*account))
        co_return;
    // An empty list is a good answer and clears the rows; only an absent one counts as failed.
    m_failed = !list.has_value();
    // A failed load keeps the rows it had; they show again after the next good one.
    if (list)
        m_requests = std::move(*list);
    m_loading = false;
    showRows();
    emit changed();
}

void FriendRequestsState::handle(int row, bool accept)
{
    if (row < 0 || row >= m_rows.rows().size())
        return;
    // The request is passed by value, because showRows replaces the model's rows while the answer
    // is pending.
    runDetached(runHandle(m_rows.at(row).request, accept), QStringLiteral("FriendRequests.handle"));
}

QCoro::Task<void> FriendRequestsState::runHandle(FriendRequest request, bool accept)
{
    const std::optional<social::Account> account = social::signedInAccount();
    // A second answer for the same requester is ignored while the first is pending; other
    // requesters can be answered meanwhile.
    if (!account || m_busy.contains(request.uid))
        co_return;
    const qint64 requester = request.uid;
    m_busy.insert(requester);
    showRows();
    QPointer self(this);
    try {
        const bool ok = co_await api::dealFriendShip(account->uid, account->password, requester,
                                                     accept ? api::FriendAnswer::allow : api::FriendAnswer::reject);
        if (!self)
            co_return;
        if (!social::stillSignedIn(*account)) {
            m_busy.remove(requester);
            co_return;
        }
        if (ok) {
            // Removed by uid, not by row, since a load finishing in between may have replaced the
            // list.
            m_requests.removeIf([requester](const FriendRequest &r) { return r.uid == requester; });
            if (accept) {
                ChatDataService &data = ChatDataService::instance();
                // Both run detached, so the accepted row leaves without waiting for the contacts.
                runDetached(data.addFriendContact(requester), QStringLiteral("FriendRequests.addFriendContact"));
                runDetached(data.loadContactsAndRooms(), QStringLiteral("FriendRequests.loadContactsAndRooms"));
            }
            SnackbarService::instance().show(
                social::text(accept ? QStringLiteral("accept") : QStringLiteral("reject")));
        } else {
            SnackbarService::instance().show(social::text(QStringLiteral("operationFailed")));
        }
    } catch (...) {
        appLogger().error(QStringLiteral("FriendRequests handle failed"), currentFailureText());
        if (self)
            SnackbarService::instance().show(social::text(QStringLiteral("operationFailed")));
    }
    if (!self)
        co_return;
    // Success, refusal and a caught failure all end here: the uid is free to be answered again,
    // and showRows also drops a request that was just removed.
    m_busy.remove(requester);
    showRows();
}

} // namespace pm
