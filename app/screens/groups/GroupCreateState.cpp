// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupCreateState.h"

#include "GroupTexts.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/GroupsApi.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/ServerInfoFetch.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>

namespace pm {

namespace {
// Checks the group creation form, submits it, and holds the busy flag that keeps a second
// submission out. create() starts runCreate() detached, which trims the name, fetches the server's
// length limits, then sends the new group. m_submitting goes up before the first await and comes
// down on each path where the object still exists. The QPointer is tested after the awaits,
// because the page may be gone by then.
QString t(const char *key) { return groups::text(groups::Page::Create, QString::fromLatin1(key)); }
} // namespace

namespace group_create {
// Both bounds are inclusive: with limits 2 and 5, a name of 2 or 5 units passes. An emoji outside
// the basic plane counts as two units.
bool nameFits(const QString &name, qint64 minLength, qint64 maxLength)
{
    // QString::size counts UTF-16 code units, as the server does.
    return name.size() >= minLength && name.size() <= maxLength;
}
} // namespace group_create

GroupCreateState::GroupCreateState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &GroupCreateState::textsChanged);
}

QVariantMap GroupCreateState::texts() const { return groups::texts(groups::Page::Create); }

void GroupCreateState::create()
{
    if (!m_submitting)
        runDetached(runCreate(), QStringLiteral("GroupCreate.create"));
}

QCoro::Task<void> GroupCreateState::runCreate()
{
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        SnackbarService::instance().show(t("nameEmpty"));
        co_return;
    }
    // Repeats the test from create(), since runCreate() is public and can be started without it.
    if (m_submitting)
        co_return;
    QPointer self(this);
    // Busy from the limits check on, so a second press waits for this one.
    m_submitting = true;
    emit changed();
    try {
        std::optional<ServerInfo> info;
        // A failure here is only logged and leaves info empty, so missing limits do not stop the
        // creation.
        try {
            const QString base = co_await PmApiClient::instance().baseUrl();
            info = co_await api::fetchServerInfo(base);
        } catch (...) {
            appLogger().warning(QStringLiteral("GroupCreate server info failed"), currentFailureText());
        }
        if (!self)
            co_return;
        // Without the server's information the server alone judges the name.
        if (info && !group_create::nameFits(name, info->min_group_name_length, info->max_group_name_length)) {
            SnackbarService::instance().show(
                t("nameLength")
                    .replace(QStringLiteral("<min>"), QString::number(info->min_group_name_length))
                    .replace(QStringLiteral("<max>"), QString::number(info->max_group_name_length)));
            // This path returns before the shared reset at the end, so it must clear the flag
            // itself or the form would stay busy.
            m_submitting = false;
            emit changed();
            co_return;
        }
        const AuthState &auth = AuthState::instance();
        api::NewGroup group{name, m_introduction.trimmed(), m_enterHint.trimmed(), m_allowDirectJoin, m_requireReview};
        const std::optional<qint64> gid = co_await api::createGroup(auth.uid().value_or(0),
                                                                    auth.password().value_or(QString()), group);
        if (!self)
            co_return;
        // Only a positive id counts as success; an empty reply or 0 falls through to the failure
        // message and the shared reset.
        if (gid && *gid > 0) {
            m_submitting = false;
            emit changed();
            emit finished(true);
            co_return;
        }
        SnackbarService::instance().show(t("creationFailed"));
    } catch (...) {
        appLogger().error(QStringLiteral("GroupCreate failed"), currentFailureText());
        if (self)
            SnackbarService::instance().show(t("operationFailed"));
    }
    if (!self)
        co_return;
    m_submitting = false;
    emit changed();
}

} // namespace pm
