// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateOptInState.h"

#include "OnboardingSteps.h"

#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/SystemInfoChannels.h"
#include "services/l10n/LocalizedText.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"

namespace pm {

namespace {

// Runs the update opt-in page: shows the app version, stores the automatic check choice and leads
// on once the user continues or skips. Writes go through storeSetting(), which logs a
// std::exception instead of passing it on, so a failed write does not hold up the page. It takes
// the key by value because a coroutine copies such parameters into its frame, where they outlive
// the caller's temporary. Changing the switch stores it at once; finishing stores the answer and
// then navigates.
QCoro::Task<void> storeSetting(QString key, bool value)
{
    try {
        co_await SettingsStore::instance().set(key, value);
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("UpdateOptInScreen: writing ") + key + QStringLiteral(" failed"),
                            QString::fromUtf8(e.what()));
    }
}

// The page's texts (English, zh, och).
const LocalizedText kTexts[] = {
    {"title", "Update settings", "更新设置", "更新之設"},
    {"skip", "Skip", "跳过", "略過"},
    {"heading", "Stay up to date", "保持最新", "常新"},
    {"explanation",
     "Pellmar Client can ask its update server once per start whether a newer version exists. Nothing is sent "
     "before you answer here; the request only fetches the latest version number and carries no account, message "
     "or device information (the update server sees your network address).",
     "Pellmar Client 可以在每次启动时向更新服务器询问一次是否有新版本。在你于此作答之前不会发送任何请求；该请求只获取最新版本号，"
     "不携带账号、消息或设备信息（更新服务器会看到你的网络地址）。",
     "Pellmar 用戶端可每啟一問更新之伺服有新版本否。汝未答於此，則無所發；所請者惟最新版本號，不攜帳號、訊息及器物之信"
     "（更新之伺服得見汝之網址）。"},
    {"switchTitle", "Check for updates automatically", "自动检查更新", "自察更新"},
    {"switchSubtitle", "Reads the latest version once per launch and only notifies you when there is something new.",
     "每次启动读取一次最新版本号，只有确实有新版本时才提示。", "每啟一察，有新版本乃告。"},
    {"versionRow", "Current version", "当前版本", "今之版本"},
    {"footnote", "You can change this at any time in Settings → About, where you can also check for updates manually.",
     "之后可随时在「设置 - 关于」中调整，也可以在那里手动检查更新。", "後可於「設置 - 關於」改之，亦可於彼處手察。"},
    {"continue", "Continue", "继续", "續"},
};

} // namespace

// The switch starts from the stored setting, so a user who returns to the page sees the current
// choice.
UpdateOptInState::UpdateOptInState(QObject *parent)
    : OnboardingPageState(kTexts, parent),
      m_autoCheck(SettingsStore::instance().get(settings::appUpdateAutoCheckEnabled))
{}

void UpdateOptInState::loadAppVersion()
{
    QString failure;
    // The uncast pointer is kept so that an unavailable channel can report its own reason before
    // the cast result is looked at. Only a channel that passes both tests is read.
    platform::PlatformChannel *named = platform::PlatformRegistry::instance().channel(platform::names::kPackageInfo);
    auto *channel = qobject_cast<platform::PackageInfoChannel *>(named);
    if (named && !named->isAvailable())
        failure = named->unavailableReason();
    else if (!channel)
        failure = QStringLiteral("no package information channel");
    else if (const auto info = channel->read(); !info || info->version.trimmed().isEmpty())
        failure = QStringLiteral("the package information has no version");
    else {
        // info was declared in the condition above and is still in scope in this branch. A version
        // of only spaces counts as missing there, and " 1.4 " is stored as "1.4".
        m_version = info->version.trimmed();
        emit changed();
        return;
    }
    // Reached only on failure, as success returns above; the version keeps its previous value and
    // no signal is sent.
    appLogger().warning(QStringLiteral("Failed to read app version on update setup: ") + failure);
}

void UpdateOptInState::setAutoCheck(bool on)
{
    if (m_busy || on == m_autoCheck)
        return;
    m_autoCheck = on;
    emit changed();
    // Not awaited: the write goes on by itself after this method returns. It uses no member of the
    // page, so the page may close meanwhile.
    storeSetting(settings::appUpdateAutoCheckEnabled.key.toString(), on);
}

void UpdateOptInState::finish(bool skip)
{
    if (m_busy)
        return;
    // Set before the coroutine starts, so a second press returns above and later changes of the
    // switch are refused.
    m_busy = true;
    emit changed();
    runFinish(skip);
}

QCoro::Task<void> UpdateOptInState::runFinish(bool skip)
{
    QPointer self(this);
    // Continuing writes the choice even if the switch was never touched. Skipping writes no
    // choice, so a value that setAutoCheck() has already stored stays.
    if (!skip)
        co_await storeSetting(settings::appUpdateAutoCheckEnabled.key.toString(), m_autoCheck);
    // Written after the choice has been dealt with, and for skipping too, so goPastSetup() then
    // leads to the sign-in and not to this page.
    co_await storeSetting(settings::appUpdateSetupHandled.key.toString(), true);
    // self is tested first because m_router belongs to the page, which may be gone after the
    // writes.
    if (!self || !m_router)
        co_return;
    // Pushed over another page: back to it. Reached by a go: on to the sign-in.
    if (!m_router->pop())
        m_router->go(QStringLiteral("/login"));
}

} // namespace pm
