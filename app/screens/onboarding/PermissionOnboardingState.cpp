// SPDX-License-Identifier: GPL-3.0-or-later
#include "PermissionOnboardingState.h"

#include "OnboardingSteps.h"
#include "core/Log.h"
#include "services/l10n/LocalizedText.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

#include <QCoro/QCoroTask>

namespace pm {

namespace {

// The rows of the page, in their order (battery optimisation has a page of its own).
constexpr PmPermissionKind kShownKinds[] = {PmPermissionKind::notification, PmPermissionKind::camera,
                                            PmPermissionKind::microphone};

// The page's texts (English, zh, och).
const LocalizedText kTexts[] = {
    {"title", "Permissions", "权限申请", "請權"},
    {"skip", "Skip", "跳过", "且緩"},
    {"intro",
     "Pellmar Client asks for the permissions below only after you confirm. Each one states its purpose; enable "
     "only what you need and change it anytime under Settings - About.",
     "Pellmar Client 只会在你确认后申请下列权限。每项都注明了用途，你可以只开启需要的部分，之后随时能在「设置 - 关于」中调整。",
     "Pellmar Client 必待君許，方請諸權。各註其用，可擇而取之，後於「設置 - 本」改之。"},
    {"note", "Requested on use", "使用时申请", "用之乃請"},
    {"confirm", "Confirm and request", "确认并申请", "許而請之"},
};

} // namespace

// Each entry ties a role to the name QML uses and to a function that reads the field. The last
// function keys a row by its kind alone, for example "2" for the camera, so the key stays the same
// when status or selection changes.
PermissionTileModel::PermissionTileModel(QObject *parent)
    : RecordListModel(
        {
            {KindRole, "kind", [](const PermissionTile &t) { return QVariant(static_cast<int>(t.kind)); }},
            {IconRole, "icon", [](const PermissionTile &t) { return QVariant(t.icon); }},
            {TitleRole, "title", [](const PermissionTile &t) { return QVariant(t.title); }},
            {DescriptionRole, "description", [](const PermissionTile &t) { return QVariant(t.description); }},
            {StatusTextRole, "statusText", [](const PermissionTile &t) { return QVariant(t.statusText); }},
            {GrantedRole, "granted", [](const PermissionTile &t) { return QVariant(t.granted); }},
            {SelectedRole, "selected", [](const PermissionTile &t) { return QVariant(t.selected); }},
            {EnabledRole, "enabled", [](const PermissionTile &t) { return QVariant(t.enabled); }},
        },
        [](const PermissionTile &t) { return QString::number(static_cast<int>(t.kind)); }, parent)
{}

PermissionOnboardingState::PermissionOnboardingState(QObject *parent)
    : OnboardingPageState(kTexts, parent), m_tiles(this)
{
    // These entries also define which kinds the page accepts: setSelected() refuses a kind that is
    // missing from this map.
    for (PmPermissionKind kind : kShownKinds)
        m_statuses.insert(kind, PmPermissionStatus::unknown);
    // Every change of a status, the selection, the busy flag or the language reaches the rows.
    connect(this, &OnboardingPageState::changed, this, &PermissionOnboardingState::syncTiles);
    connect(this, &OnboardingPageState::textsChanged, this, &PermissionOnboardingState::syncTiles);
    // No signal has fired yet, so the rows are filled here once; they show the unknown status
    // until loadStatuses() is done.
    syncTiles();
}

PmPermissionStatus PermissionOnboardingState::statusOf(PmPermissionKind kind) const
{
    // value() does not insert a missing kind, so asking about one leaves the set of accepted kinds
    // as it was.
    return m_statuses.value(kind, PmPermissionStatus::unknown);
}

void PermissionOnboardingState::syncTiles()
{
    QList<PermissionTile> rows;
    for (PmPermissionKind kind : kShownKinds) {
        const PmPermissionStatus status = statusOf(kind);
        const bool granted = status == PmPermissionStatus::granted;
        // A granted kind shows as selected although loadStatuses() takes it out of the selection,
        // and its switch is locked. A denied, selected kind on an idle page gives granted false,
        // selected true, enabled true; once granted it gives true, true, false.
        rows.append({kind, permissionIcon(kind), permissionTitle(kind), permissionPurpose(kind),
                     permissionStatusText(status), granted, granted || m_selection.contains(kind),
                     !granted && !m_busy});
    }
    m_tiles.setRows(rows);
}

void PermissionOnboardingState::open()
{
    // The flag is set before loading starts, so a repeated call cannot begin a second load.
    if (m_opened)
        return;
    m_opened = true;
    loadStatuses();
}

QCoro::Task<void> PermissionOnboardingState::loadStatuses()
{
    QPointer self(this);
    auto &service = PermissionService::instance();
    // Asked together, then waited for all three.
    auto notification = service.statusOf(PmPermissionKind::notification);
    auto camera = service.statusOf(PmPermissionKind::camera);
    auto microphone = service.statusOf(PmPermissionKind::microphone);
    // All three questions are already under way, so the order of these waits does not matter and
    // the total is about that of the slowest answer.
    const PmPermissionStatus notificationStatus = co_await notification;
    const PmPermissionStatus cameraStatus = co_await camera;
    const PmPermissionStatus microphoneStatus = co_await microphone;
    // Nothing before this point writes to the page, so one that closed during the waits simply
    // drops the answers.
    if (!self)
        co_return;
    m_statuses[PmPermissionKind::notification] = notificationStatus;
    m_statuses[PmPermissionKind::camera] = cameraStatus;
    m_statuses[PmPermissionKind::microphone] = microphoneStatus;
    // Notification is selected from the start; if it turns out to be granted it leaves the
    // selection, so finishing does not ask for it again.
    for (PmPermissionKind kind : kShownKinds)
        if (statusOf(kind) == PmPermissionStatus::granted)
            m_selection.remove(kind);
    m_loading = false;
    // One signal covers the three statuses, the selection and the loading flag, so the rows are
    // rebuilt once.
    emit changed();
}

void PermissionOnboardingState::setSelected(int kindIndex, bool selected)
{
    // The number comes from the view and may match no row. The cast itself is harmless, and the
    // contains() test below rejects such values: 1 (battery optimisation) is a valid kind but has
    // no row here, and 7 is no kind at all.
    const auto kind = static_cast<PmPermissionKind>(kindIndex);
    if (m_busy || !m_statuses.contains(kind) || statusOf(kind) == PmPermissionStatus::granted)
        return;
    if (selected == m_selection.contains(kind))
        return;
    if (selected)
        m_selection.insert(kind);
    else
        m_selection.remove(kind);
    emit changed();
}

void PermissionOnboardingState::finish(bool request)
{
    if (m_busy)
        return;
    // Nothing in this class clears the flag again, so the page finishes once. The signal that
    // follows also locks the switches through syncTiles().
    m_busy = true;
    emit changed();
    runFinish(request);
}

QCoro::Task<void> PermissionOnboardingState::runFinish(bool request)
{
    QPointer self(this);
    try {
        // The page is marked as handled before any request, for skipping too, so closing the app
        // during a request does not undo it. If the write fails, that is logged and the flow goes
        // on.
        co_await SettingsStore::instance().set(settings::permissionOnboardingHandled.toString(), true);
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("PermissionOnboardingPage.finish: the handled flag could not be stored"),
                            QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    if (request) {
        // Taken before the first wait: only locals are used while the requests run.
        QList<PmPermissionKind> wanted;
        // Walking the shown kinds rather than the set gives a fixed order, since QSet has none.
        // With microphone and notification selected and neither granted, the list is notification,
        // microphone.
        for (PmPermissionKind kind : kShownKinds)
            if (m_selection.contains(kind) && statusOf(kind) != PmPermissionStatus::granted)
                wanted.append(kind);
        // The requests run one after another: the next kind is asked for only when the previous
        // one has answered. Answers are logged and not written back to the rows, as the page is
        // about to be left.
        for (PmPermissionKind kind : wanted) {
            const PmPermissionStatus status = co_await PermissionService::instance().request(kind);
            appLogger().info(QStringLiteral("Onboarding permission ") + printed(kind) + QStringLiteral(" -> ")
                             + printed(status));
        }
    }
    // The page can also close during the requests. The loop still asks for the remaining kinds,
    // and only the navigation is dropped.
    if (!self)
        co_return;
    onboarding::goPastSetup(m_router);
}

} // namespace pm
