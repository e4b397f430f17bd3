// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionStatusState.h"

#include "core/Log.h"
#include "services/l10n/L10n.h"

#include <QGuiApplication>
#include <QPointer>

namespace pm {

namespace {

// Shows the state of four device permissions and reacts to a tap on one of them. Statuses are
// queried through the permission service into a map, and the changed signal makes syncRows() build
// the rows from that map and the running request. Loading happens at construction, on return to
// the foreground, after a request and when the view asks for it. Each coroutine checks that the
// object still exists before it touches members after a wait.
constexpr PmPermissionKind kKinds[] = {PmPermissionKind::notification, PmPermissionKind::batteryOptimization,
                                       PmPermissionKind::camera, PmPermissionKind::microphone};

const LocalizedText kTexts[] = {
    {"title", "Permission status", "权限状态", "權狀"},
    {"subtitle", "Review each permission on this device. Tap to request it or open system settings.",
     "查看当前设备上各项权限的授权状态，点击可前往申请或打开系统设置。", "觀諸權之狀，點則請之，或赴系統之設。"},
};

// A query that fails shows as unknown rather than keeping the card on its spinner.
QCoro::Task<PmPermissionStatus> safeStatus(PmPermissionKind kind)
{
    try {
        co_return co_await PermissionService::instance().statusOf(kind);
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("PermissionStatusPage: status query failed"), QString::fromUtf8(e.what()));
    }
    // Reached only after a caught exception, so the caller gets a value and one failed query does
    // not spoil the other three answers.
    co_return PmPermissionStatus::unknown;
}

} // namespace

bool permissionBlocked(PmPermissionStatus status)
{
    return status == PmPermissionStatus::permanentlyDenied || status == PmPermissionStatus::restricted;
}

PermissionStatusRowModel::PermissionStatusRowModel(QObject *parent)
    : RecordListModel(
        {
            {KindRole, "kind", [](const PermissionStatusRow &r) { return QVariant(static_cast<int>(r.kind)); }},
            {IconRole, "icon", [](const PermissionStatusRow &r) { return QVariant(r.icon); }},
            {TitleRole, "title", [](const PermissionStatusRow &r) { return QVariant(r.title); }},
            {DescriptionRole, "description", [](const PermissionStatusRow &r) { return QVariant(r.description); }},
            {StatusRole, "status", [](const PermissionStatusRow &r) { return QVariant(static_cast<int>(r.status)); }},
            {StatusTextRole, "statusText", [](const PermissionStatusRow &r) { return QVariant(r.statusText); }},
            {GrantedRole, "granted",
             [](const PermissionStatusRow &r) { return QVariant(r.status == PmPermissionStatus::granted); }},
            {BlockedRole, "blocked",
             [](const PermissionStatusRow &r) { return QVariant(permissionBlocked(r.status)); }},
            {RequestingRole, "requesting", [](const PermissionStatusRow &r) { return QVariant(r.requesting); }},
        },
        [](const PermissionStatusRow &r) { return QString::number(static_cast<int>(r.kind)); }, parent)
{}

PermissionStatusState::PermissionStatusState(QObject *parent)
    : QObject(parent), m_rows(this), m_appState(QGuiApplication::applicationState())
{
    // Each kind has an entry from the start, so the rows are complete, with status unknown, before
    // the first answers arrive.
    for (PmPermissionKind kind : kKinds)
        m_statuses.insert(kind, PmPermissionStatus::unknown);
    // Connected first, so the rows are up to date before slots connected later to the same signal
    // run.
    connect(this, &PermissionStatusState::changed, this, &PermissionStatusState::syncRows);
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        // Titles, purposes and status texts are stored in the rows as finished strings, so a new
        // language needs new rows, though no new query.
        syncRows();
    });
    // Back in the foreground, perhaps from the system settings: read everything again. The
    // connection ends with this object.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Only the step into the active state counts: inactive to active loads, active to inactive
        // just records the state.
        const bool resumed = state == Qt::ApplicationActive && m_appState != Qt::ApplicationActive;
        m_appState = state;
        if (resumed)
            loadStatuses();
    });
    syncRows();
    loadStatuses();
}

QVariantMap PermissionStatusState::texts() const { return L10n::instance().texts(kTexts); }

PmPermissionStatus PermissionStatusState::statusOf(PmPermissionKind kind) const
{
    return m_statuses.value(kind, PmPermissionStatus::unknown);
}

void PermissionStatusState::syncRows()
{
    QList<PermissionStatusRow> rows;
    for (PmPermissionKind kind : kKinds) {
        const PmPermissionStatus status = statusOf(kind);
        // The values follow the field order of PermissionStatusRow. With no request running,
        // m_requesting is empty and compares unequal to every kind.
        rows.append({kind, permissionIcon(kind), permissionTitle(kind), permissionPurpose(kind), status,
                     permissionStatusText(status), m_requesting == kind});
    }
    m_rows.setRows(rows);
}

QCoro::Task<void> PermissionStatusState::loadStatuses()
{
    // The waits below can outlast the page, so this is tested before the answers are stored.
    QPointer self(this);
    // Asked together, then waited for all four.
    auto notification = safeStatus(PmPermissionKind::notification);
    auto battery = safeStatus(PmPermissionKind::batteryOptimization);
    auto camera = safeStatus(PmPermissionKind::camera);
    auto microphone = safeStatus(PmPermissionKind::microphone);
    const PmPermissionStatus answers[] = {co_await notification, co_await battery, co_await camera,
                                          co_await microphone};
    if (!self)
        co_return;
    // The answers pair with kKinds by index, so a change to that order, or a fifth kind, must be
    // made in both places and in the count here.
    for (int i = 0; i < 4; ++i)
        m_statuses[kKinds[i]] = answers[i];
    m_loading = false;
    emit changed();
}

// The argument is the numeric value of the kind, as KindRole gives it, and not a row position.
// While a request runs, taps on all rows are ignored, and a granted kind needs no action.
void PermissionStatusState::onKindTap(int kindIndex)
{
    if (m_requesting || kindIndex < 0 || kindIndex > 3)
        return;
    const auto kind = static_cast<PmPermissionKind>(kindIndex);
    const PmPermissionStatus status = statusOf(kind);
    if (status == PmPermissionStatus::granted)
        return;
    // Tested before the blocked case, so this kind goes to its prompt page whatever its status,
    // unless it is already granted.
    if (kind == PmPermissionKind::batteryOptimization) {
        emit batteryPromptRequested();
        return;
    }
    if (permissionBlocked(status)) {
        // Its answer is not needed: the statuses are read again on the way back.
        PermissionService::instance().openAppSettings();
        return;
    }
    requestKind(kind);
}

QCoro::Task<void> PermissionStatusState::requestKind(PmPermissionKind kind)
{
    QPointer self(this);
    // Set before the first wait, so a second tap already finds a request running. The signal then
    // marks the row as requesting.
    m_requesting = kind;
    emit changed();
    try {
        co_await PermissionService::instance().request(kind);
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("PermissionStatusPage: request failed"), QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    // Cleared on every path, or every later tap would be ignored.
    m_requesting.reset();
    emit changed();
    // The request's own result is dropped; the status shown comes from this fresh query, also
    // after a failed request.
    co_await loadStatuses();
}

} // namespace pm
