// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserPunishmentsState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "screens/admin/common/AdminSession.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"

namespace pm {

namespace {

// Runs the list, add and revoke requests for one account's punishments and keeps the form values
// they use. load(), add() and revoke() start the matching coroutine detached; each first asks the
// ports for credentials and staff standing, awaits an api call, and touches members afterwards
// only if the object is alive and not closed. m_busy admits one add or revoke at a time. A
// successful add and an answered revoke both finish in loadNow(), so the rows come from the server
// and not from local edits. The uid must be set before loading or adding.
const LocalizedText kTexts[] = {
    {"title", "Punishments", "处罚记录", "刑罰之錄"},
    {"permanent", "Permanent", "永久", "永"},
    {"inactive", "Inactive", "已失效", "已廢"},
    {"revoke", "Revoke", "解除处罚", "解罰"},
    {"empty", "No punishment records", "暂无处罚记录", "尚無刑錄"},
    {"type", "Type", "类型", "類"},
    {"duration", "Duration", "时长", "期"},
    {"reasonLabel", "Reason (required)", "理由（必填）", "其由（必填）"},
    {"add", "Add punishment", "添加处罚", "加罰"},
    {"reasonRequired", "A reason is required", "请填写处罚理由", "請書其由"},
    {"applied", "Punishment applied", "处罚已生效", "罰已行"},
    {"failed", "Operation failed", "操作失败", "事未成"},
    {"revokeFailed", "Failed to revoke punishment", "解除处罚失败", "解罰未成"},
    {"loadFailed", "Failed to load punishments", "加载处罚记录失败", "載刑錄未成"},
    {"noAccess", "You do not have administrator access.", "您当前没有管理员权限。", "君今無管理之權。"},
    {"retry", "Retry", "重试", "重試"},
    {"warn", "Warning", "警告", "警"},
    {"mute", "Mute", "禁言", "禁言"},
    {"ban", "Ban", "封禁", "封禁"},
};

} // namespace

// Covers only the staff check, the credentials and the messages. The list, create and revoke
// requests are called on api:: directly, so replacing the ports does not redirect them.
UserPunishmentsPorts UserPunishmentsPorts::live()
{
    UserPunishmentsPorts p;
    p.isStaff = &admin::canUseAdminFeatures;
    p.signer = &admin::signedInCredentials;
    p.notify = [](QString text) { SnackbarService::instance().show(text); };
    return p;
}

QString punishmentExpiryText(const std::optional<QDateTime> &expiresAt, const QString &permanent)
{
    if (!expiresAt)
        return permanent;
    // The day is taken after the conversion to local time, because the two can differ: 23:30 UTC
    // on 5 March is already 2024-03-06 at UTC+8. Month and day are padded to two digits, so 3
    // becomes "03".
    const QDate day = expiresAt->toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

PunishmentListModel::PunishmentListModel(std::function<QString(const api::Punishment &)> title, QObject *parent)
    : RecordListModel(
        {
            {IdRole, "punishmentId", [](const api::Punishment &p) { return QVariant(p.id); }},
            {KindRole, "kind", [](const api::Punishment &p) { return QVariant(api::punishmentKindWire(p.kind)); }},
            {TitleRole, "title", [title](const api::Punishment &p) { return QVariant(title(p)); }},
            {ReasonRole, "reason", [](const api::Punishment &p) { return QVariant(p.reason); }},
            {ActiveRole, "active", [](const api::Punishment &p) { return QVariant(p.active); }},
        },
        // Ids the server did not send (0) stay apart by position.
        [](const api::Punishment &p) { return QString::number(p.id); }, parent)
{}

UserPunishmentsState::UserPunishmentsState(QObject *parent) : UserPunishmentsState(UserPunishmentsPorts::live(), parent)
{}

UserPunishmentsState::UserPunishmentsState(UserPunishmentsPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)), m_model([this](const api::Punishment &p) { return title(p); })
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &UserPunishmentsState::textsChanged);
    // staff() is computed on each read and not stored, so a change of session has to emit
    // changed() for QML to read it again.
    connect(&AuthState::instance(), &AuthState::changed, this, &UserPunishmentsState::changed);
}

UserPunishmentsState::~UserPunishmentsState() { m_closed = true; }

QString UserPunishmentsState::text(const char *key) const
{
    return lookupText(kTexts, QLatin1String(key), L10n::instance().language());
}

QVariantMap UserPunishmentsState::texts() const { return L10n::instance().texts(kTexts); }

QString UserPunishmentsState::title(const api::Punishment &p) const
{
    // The wire name of the kind doubles as a key of kTexts, so each kind needs an entry there. A
    // ban without expiry reads "Ban · Permanent" in English. The temporary byte array lives until
    // the whole expression ends, which keeps the pointer given to text() valid.
    return text(api::punishmentKindWire(p.kind).toLatin1().constData()) + QStringLiteral(" · ")
        + punishmentExpiryText(p.expiresAt, text("permanent"));
}

// Only stores the account; fetching its punishments takes a separate load().
void UserPunishmentsState::setUid(qint64 uid)
{
    if (uid == m_uid)
        return;
    m_uid = uid;
    emit changed();
}

void UserPunishmentsState::setKind(const QString &kind)
{
    const api::PunishmentKind next = api::punishmentKindFromWire(kind);
    if (next == m_kind)
        return;
    m_kind = next;
    emit changed();
}

void UserPunishmentsState::setDuration(qint64 seconds)
{
    // Zero and negative values all become "no duration", which duration() reports as -1. Setting 0
    // on a permanent form is therefore no change and emits nothing.
    const std::optional<qint64> next = seconds > 0 ? std::optional<qint64>(seconds) : std::nullopt;
    if (next == m_duration)
        return;
    m_duration = next;
    emit changed();
}

void UserPunishmentsState::setReason(const QString &text)
{
    if (text == m_reason)
        return;
    m_reason = text;
    emit reasonChanged();
}

void UserPunishmentsState::load() { runDetached(loadNow(), QStringLiteral("UserPunishmentsSheet.load")); }
void UserPunishmentsState::add() { runDetached(addNow(), QStringLiteral("UserPunishmentsSheet.add")); }
void UserPunishmentsState::revoke(qint64 id)
{
    runDetached(revokeNow(id), QStringLiteral("UserPunishmentsSheet.revoke"));
}
void UserPunishmentsState::close() { m_closed = true; }

QCoro::Task<void> UserPunishmentsState::loadNow()
{
    QPointer self(this);
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    if (!signer || !staff() || m_uid < 0)
        co_return;
    QCoro::Task<std::optional<QList<api::Punishment>>> fetching = api::listPunishments(signer->first, signer->second,
                                                                                       m_uid);
    const std::optional<QList<api::Punishment>> list = co_await std::move(fetching);
    // The object may have been destroyed during the await, so self is tested before m_closed,
    // which is itself a member. The same order holds after the other awaits.
    if (!self || m_closed)
        co_return;
    m_loading = false;
    if (list) {
        m_error.clear();
        m_model.setRows(*list);
    } else {
        // A failed load leaves the rows of the last successful one in the model; only the error
        // text changes.
        m_error = QStringLiteral("loadFailed");
    }
    emit changed();
}

QCoro::Task<void> UserPunishmentsState::addNow()
{
    QPointer self(this);
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    if (!signer || !staff() || m_uid < 0 || m_busy)
        co_return;
    // A trimmed copy is sent, so a reason of blanks counts as empty, and typing during the request
    // does not alter what was submitted.
    const QString reason = m_reason.trimmed();
    if (reason.isEmpty()) {
        m_ports.notify(text("reasonRequired"));
        co_return;
    }
    // Set before the request starts, so that a second add or revoke stops at its guard while this
    // one is awaited.
    m_busy = true;
    emit changed();
    QCoro::Task<std::optional<QString>> sending = api::createPunishment(signer->first, signer->second, m_uid, m_kind,
                                                                        reason, m_duration);
    const std::optional<QString> failure = co_await std::move(sending);
    if (!self || m_closed)
        co_return;
    m_busy = false;
    emit changed();
    if (failure) {
        m_ports.notify(text("failed"));
        co_return;
    }
    // The reason is emptied only after success; a failed request returns above and keeps the text
    // for another try.
    setReason(QString());
    m_ports.notify(text("applied"));
    QCoro::Task<void> reloading = loadNow();
    co_await std::move(reloading);
}

QCoro::Task<void> UserPunishmentsState::revokeNow(qint64 id)
{
    QPointer self(this);
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    // No uid check here, since the punishment is named by its own id; the reload makes that check
    // itself.
    if (!signer || !staff() || m_busy)
        co_return;
    m_busy = true;
    emit changed();
    QCoro::Task<bool> sending = api::revokePunishment(signer->first, signer->second, id);
    const bool ok = co_await std::move(sending);
    if (!self || m_closed)
        co_return;
    m_busy = false;
    emit changed();
    // A refused revoke says so; the reloaded list shows what stands either way.
    if (!ok)
        m_ports.notify(text("revokeFailed"));
    QCoro::Task<void> reloading = loadNow();
    co_await std::move(reloading);
}

} // namespace pm
