// SPDX-License-Identifier: GPL-3.0-or-later
#include "TicketFilterSheetState.h"

#include "core/Detached.h"
#include "services/api/session/AuthState.h"
#include "services/api/session/PasswordLogin.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>

namespace pm {

namespace {
// Edits a working copy of the ticket filter and hands it out through applied. The chips change the
// copy at once, while the creator text is resolved to a uid only on Apply, by reading it as a
// number or asking the server for the name. The opener sets the initial filter first; m_busy keeps
// a second Apply out during a lookup, and m_closed drops a late answer.
const LocalizedText kTexts[] = {
    {"filter", "Filter", "筛选", "篩"},
    {"reset", "Reset", "重置", "復原"},
    {"type", "Type", "类型", "類"},
    {"priority", "Priority", "优先级", "緩急"},
    {"creator", "Creator (username or UID)", "创建者（用户名或 UID）", "啟者（名或編號）"},
    {"apply", "Apply", "应用", "行"},
    {"noSuchUser", "No such user", "找不到该用户", "無此人"},
};
} // namespace

TicketFilterSheetState::TicketFilterSheetState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &TicketFilterSheetState::textsChanged);
}

QVariantMap TicketFilterSheetState::texts() const { return L10n::instance().texts(kTexts); }

void TicketFilterSheetState::setInitialFilter(const QVariantMap &filter)
{
    m_working = TicketFilter::fromVariant(filter);
    m_creatorText = m_working.creatorQuery.value_or(QString());
    emit changed();
}

// With report selected, selecting consult replaces it and selecting report again clears it. An
// unknown wire text clears it as well.
void TicketFilterSheetState::toggleType(const QString &wire)
{
    const std::optional<TicketType> type = ticketTypeOf(wire);
    m_working = type && m_working.type != type ? m_working.copyWith({.type = type})
                                               : m_working.copyWith({.clearType = true});
    emit changed();
}

// Works as toggleType does, on the priority.
void TicketFilterSheetState::togglePriority(const QString &wire)
{
    const std::optional<TicketPriority> priority = ticketPriorityOf(wire);
    m_working = priority && m_working.priority != priority ? m_working.copyWith({.priority = priority})
                                                           : m_working.copyWith({.clearPriority = true});
    emit changed();
}

void TicketFilterSheetState::reset()
{
    m_working = TicketFilter{};
    emit changed();
}

void TicketFilterSheetState::apply(const QString &creatorText)
{
    runDetached(applyNow(creatorText), QStringLiteral("TicketFilterSheet.apply"));
}

QCoro::Task<void> TicketFilterSheetState::applyNow(QString creatorText)
{
    if (m_busy)
        co_return;
    const QString text = creatorText.trimmed();
    m_creatorText = creatorText;
    // No lookup is needed here. Empty text removes the creator from the filter; otherwise the
    // creator part stays as it was.
    if (!m_staff || text.isEmpty()) {
        emit applied(m_working.copyWith({.clearCreator = text.isEmpty()}).toVariant());
        co_return;
    }
    // The text still matches the creator already resolved, so its uid is reused without a request.
    if (m_working.creatorQuery == text && m_working.creatorUid) {
        emit applied(m_working.toVariant());
        co_return;
    }
    QPointer self(this);
    m_busy = true;
    emit changed();
    std::optional<qint64> uid;
    QString query = text;
    bool isNumber = false;
    const qint64 number = text.toLongLong(&isNumber);
    // A number is taken as the uid directly, without asking whether such a user exists: "1024"
    // gives uid 1024.
    if (isNumber) {
        uid = number;
    } else {
        const std::optional<SessionContext> session = AuthState::instance().sessionContext();
        if (session) {
            QCoro::Task<std::optional<UserProfile>> asking = api::getUserByUsername(session->baseUrl, text);
            const std::optional<UserProfile> profile = co_await std::move(asking);
            // After the wait the sheet may be destroyed or dismissed; either way nothing may be
            // applied.
            if (!self || m_closed)
                co_return;
            bool ok = false;
            // The profile holds its uid as text. ok stays false without a profile or when the text
            // is no number, and uid then stays unset.
            const qint64 found = profile ? profile->uid.toLongLong(&ok) : 0;
            if (ok) {
                uid = found;
                // The filter carries the profile's own spelling of the name, not the typed one.
                query = profile->username;
            }
        }
    }
    m_busy = false;
    emit changed();
    // Reached when no user was found and also when signed out. applied is not emitted, so the user
    // can correct the name.
    if (!uid) {
        SnackbarService::instance().showFor(
            lookupText(kTexts, QStringLiteral("noSuchUser"), L10n::instance().language()), SnackbarService::Info,
            kNoSuchUserMs);
        co_return;
    }
    emit applied(m_working.copyWith({.creatorUid = uid, .creatorQuery = query}).toVariant());
}

} // namespace pm
