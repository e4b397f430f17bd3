// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatteryOptimizationPromptState.h"

#include "OnboardingSteps.h"

#include "core/Log.h"
#include "services/l10n/LocalizedText.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/SnackbarService.h"

namespace pm {

namespace {

// The page's texts (English, zh, och).
const LocalizedText kTexts[] = {
    {"title", "Battery optimization must be disabled", "需要关闭电池优化", "須罷電池省電"},
    {"granted", "Battery optimization is off. Background messages can be received.",
     "电池优化已关闭，后台消息可正常接收。", "省電既罷，後臺之信可通。"},
    {"notGranted", "To keep receiving messages reliably, Pellmar Client needs battery optimization disabled.",
     "为保证可持续接收消息，Pellmar Client 需要关闭电池优化。", "為使信音不絕，Pellmar Client 須罷電池省電。"},
    {"stillOn",
     "Battery optimization is still on. Some systems may delay or drop background messages. You can retry later "
     "under Settings - About.",
     "仍未关闭电池优化，部分系统可能延迟或中断后台消息；可稍后在「设置 - 关于」中重试。",
     "省電未罷，恐有遲滯；可於「設置 - 本」再試。"},
    {"dontAskAgain", "Don't ask again", "不再提示", "不復示"},
    {"confirm", "Confirm", "确认", "確認"},
    {"cancel", "Cancel", "取消", "罷"},
};

} // namespace

BatteryOptimizationPromptState::BatteryOptimizationPromptState(QObject *parent) : OnboardingPageState(kTexts, parent) {}

void BatteryOptimizationPromptState::setDontAskAgain(bool on)
{
    // The choice is frozen while a request runs, and setting the same value again emits nothing,
    // which ends a binding's write-back.
    if (m_busy || on == m_dontAskAgain)
        return;
    m_dontAskAgain = on;
    emit changed();
}

void BatteryOptimizationPromptState::loadStatus() { runLoadStatus(); }
void BatteryOptimizationPromptState::confirm() { runConfirm(); }
void BatteryOptimizationPromptState::cancel() { runCancel(); }

void BatteryOptimizationPromptState::back()
{
    // pop() returning false means there is no page underneath, so the start page is opened
    // instead. Without a router nothing happens.
    if (m_router && !m_router->pop())
        m_router->go(QStringLiteral("/"));
}

QCoro::Task<void> BatteryOptimizationPromptState::runLoadStatus()
{
    QPointer self(this);
    const PmPermissionStatus status = co_await PermissionService::instance().statusOf(
        PmPermissionKind::batteryOptimization);
    // The page may be destroyed during the wait, so members are touched only after this check.
    if (!self)
        co_return;
    m_status = status;
    m_busy = false;
    emit changed();
}

QCoro::Task<void> BatteryOptimizationPromptState::runConfirm()
{
    // A second press during a request ends here. The flag is set before the first wait, so there
    // is no gap in which two requests could start.
    if (m_busy)
        co_return;
    QPointer self(this);
    m_busy = true;
    emit changed();
    const PmPermissionStatus status = co_await PermissionService::instance().request(
        PmPermissionKind::batteryOptimization);
    if (!self)
        co_return; // closed meanwhile: the answer is dropped
    m_status = status;
    m_busy = false;
    emit changed();
    // The status is stored first because granted() reads it to choose the text. With no permission
    // backend the request answers notApplicable, so granted() is false, the "stillOn" text is
    // shown and the page stays open.
    SnackbarService::instance().show(text(granted() ? QStringLiteral("granted") : QStringLiteral("stillOn")),
                                     SnackbarService::Info);
    // Only a grant closes the page. The router is held by a QPointer and can have become null
    // during the wait, so it is tested again.
    if (granted() && m_router)
        m_router->pop();
}

QCoro::Task<void> BatteryOptimizationPromptState::runCancel()
{
    QPointer self(this);
    // The mute is written before the page closes. Without "Don't ask again" there is no wait at
    // all and nothing is stored.
    if (m_dontAskAgain) {
        try {
            co_await SettingsStore::instance().set(settings::batteryOptimizationPromptMuted.toString(), true);
            appLogger().info(QStringLiteral("Battery optimization prompt muted by user."));
        } catch (const std::exception &e) {
            // A failed write is only logged, so the user can still leave the page; the mute is
            // then not stored.
            appLogger().warning(QStringLiteral("BatteryOptimizationPrompt.cancel: the mute could not be stored"),
                                QString::fromUtf8(e.what()));
        }
    }
    // The write may outlast the page, and m_router is a member, so self has to be tested first.
    if (self && m_router)
        m_router->pop();
}

} // namespace pm
