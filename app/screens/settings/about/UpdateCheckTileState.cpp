// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateCheckTileState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/update/UpdateService.h"
#include "services/update/UpdateSettings.h"

#include <QPointer>

namespace pm {

namespace {

// Feeds the update tile from two values, the installed version and the last check result, from
// which its status and notes are derived on each read. load() fills them quietly when the tile
// appears; checkNow() runs the user's check, which sets the busy flag and ends in a dialog, a
// floating message or a log entry. Both run as detached coroutines that may outlive this object,
// so each tests a QPointer after waiting and before touching members.
const LocalizedText kTexts[] = {
    {"currentVersion", "Current version", "当前版本", "今之版本"},
    {"latestVersion", "Latest version", "最新版本", "最新之版本"},
    {"whatsNew", "What's new", "本版本变动", "此版本所改"},
    {"viewChangelog", "View full changelog", "查看完整更新日志", "閱其全銘"},
    {"checkTitle", "Check for updates", "检查更新", "察更新"},
    {"checkSubtitle", "Check right now instead of waiting for the next launch", "不必等待下次启动，立即检查一次",
     "不必待下次啟動，即察之"},
    {"checking", "Checking...", "检查中…", "察之…"},
    {"upToDate", "Up to date", "已是最新版本", "已為最新"},
    {"newVersion", "New version available", "有新版本可用", "有新版本"},
    {"unavailable", "Unavailable", "暂时无法获取", "暫不可得"},
    {"changelog", "Changelog", "更新日志", "更新銘文"},
    {"unreachable", "Could not reach the update server", "无法连接更新服务器", "不能連更新之伺服"},
    {"notConfigured", "Updates are not configured for this build", "此版本未配置更新", "此版未設更新"},
};

} // namespace

UpdateCheckTileState::UpdateCheckTileState(QObject *parent) : QObject(parent)
{
    // The texts share the signal of the state, so this one connection refreshes the status line
    // too.
    connect(&L10n::instance(), &L10n::languageChanged, this, &UpdateCheckTileState::changed);
}

QVariantMap UpdateCheckTileState::texts() const { return L10n::instance().texts(kTexts); }

QString UpdateCheckTileState::text(const char *key) const
{
    return L10n::instance().text(kTexts, QString::fromLatin1(key));
}

QString UpdateCheckTileState::currentVersionText() const { return m_current.value_or(QStringLiteral("\u2014")); }

QString UpdateCheckTileState::latestStatusText() const
{
    if (!m_result)
        return text("checking");
    if (m_result->latestVersion) {
        const QString status = text(m_result->hasUpdate ? "newVersion" : "upToDate");
        const QString language = L10n::instance().language();
        // Both Chinese variants put the status in full-width brackets, the others after a dot:
        // "1.2（已是最新版本）" against "1.2 · Up to date".
        if (language == QLatin1String("zh") || language == QLatin1String("och"))
            return *m_result->latestVersion + u'\xFF08' + status + u'\xFF09';
        return *m_result->latestVersion + QStringLiteral(" · ") + status;
    }
    // Reached when the result holds no version: an error reads as unavailable, anything else still
    // as checking.
    return m_result->error ? text("unavailable") : text("checking");
}

bool UpdateCheckTileState::configured() { return update::UpdateSettings::current().configured(); }

QString UpdateCheckTileState::notes() const { return m_result ? m_result->notes.trimmed() : QString(); }

void UpdateCheckTileState::load() { runDetached(runLoad(), QStringLiteral("UpdateCheckTile.load")); }

QCoro::Task<void> UpdateCheckTileState::runLoad()
{
    // Has to be made before the first co_await, while this object surely exists.
    QPointer self(this);
    const std::optional<QString> current = co_await update::UpdateChecker::instance().readLocalVersion();
    if (!self)
        co_return;
    // Published before the opt-in test, so the installed version shows even when no check follows.
    m_current = current;
    emit changed();
    // Nothing goes to the update server on its own before the user has answered the opt-in page.
    if (!configured() || !SettingsStore::instance().get(settings::appUpdateSetupHandled))
        co_return;
    const update::UpdateCheckResult result = co_await update::UpdateChecker::instance().checkLatest();
    if (!self)
        co_return;
    m_result = result;
    emit changed();
}

void UpdateCheckTileState::checkNow()
{
    if (m_checking || !configured())
        return;
    runDetached(runCheckNow(), QStringLiteral("UpdateCheckTile.checkNow"));
}

QCoro::Task<void> UpdateCheckTileState::runCheckNow()
{
    // runCheckNow() is public and can be awaited directly, so it repeats the test of checkNow().
    if (m_checking)
        co_return;
    QPointer self(this);
    // Set before the first co_await, so a second call during the wait returns at once.
    m_checking = true;
    emit changed();
    std::optional<update::UpdateCheckResult> result;
    // An exception is turned into an empty result, so the code below still runs and clears the
    // busy flag.
    try {
        result = co_await update::UpdateChecker::instance().checkLatest();
    } catch (...) {
        appLogger().error(QStringLiteral("Manual update check failed"), currentFailureText());
    }
    if (!self)
        co_return;
    m_checking = false;
    // A check that threw leaves the previous result in place, so a version already shown does not
    // vanish.
    if (result)
        m_result = result;
    emit changed();
    if (!result)
        co_return;
    if (result->hasUpdate) {
        co_await update::UpdateService::instance().showUpdateDialog(self.data(), result->notes, result->currentVersion,
                                                                    result->latestVersion);
        // The object may be gone once the dialog call resumes, so no member may be used after it.
        co_return;
    }
    emit floatingMessage(result->error ? text("unreachable") : text("upToDate"));
}

void UpdateCheckTileState::showChangelog()
{
    // Status and notes are taken at the moment of the call; before any result they are the
    // checking text and empty notes.
    runDetached(
        update::UpdateService::instance().showChangelogDialog(this, text("changelog"), latestStatusText(), notes()),
        QStringLiteral("UpdateCheckTile.showChangelog"));
}

} // namespace pm
