// SPDX-License-Identifier: GPL-3.0-or-later
#include "SecuritySettingsActions.h"

#include "core/Log.h"
#include "services/api/applock/AppLockService.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>

namespace pm {

namespace {

// Carries out the security page's actions through AppLockService: setting, changing or removing
// the master password, switching biometric unlock and locking at once. Dialog results arrive as
// maps, and the apply methods do nothing when the key they need is missing. Disabling takes two
// steps: confirmDisable() asks and emits disableDialogRequested, then applyDisable() removes the
// password with the one entered. The coroutines answer an AppLockException with a message for the
// user, while other exceptions are also logged.
const LocalizedText kTexts[] = {
    {"masterTitle", "Master Password", "主密码", "主密"},
    {"masterLine", "Unlock the app with a master password.", "锁定应用需要输入主密码", "以主密鎖定應用"},
    {"set", "Set Master Password", "设置主密码", "設主密"},
    {"change", "Change Master Password", "修改主密码", "易主密"},
    {"disable", "Disable Master Password", "关闭主密码", "闔主密"},
    {"biometricTitle", "Biometric Unlock", "生物识别解锁", "生物識別解鎖"},
    {"biometricLine", "Unlock the app with fingerprint or face on supported devices",
     "在支持的设备上使用指纹或面容解锁应用", "於所支之器，以指紋或容貌解鎖應用"},
    {"lockTitle", "Lock Now", "立即锁定", "即時鎖定"},
    {"noLockSet",
     "No app lock is set. Set a Master Password under Settings › Security first; then Lock Now locks the app.",
     "尚未设置应用锁。请先在“设置 › 安全”中设置主密码，之后“立即锁定”即可锁定应用。",
     "未設應用之鎖。請先於「設 › 安」設主密，而後「即時鎖定」方可鎖之。"},
    {"lockLine", "Lock the app immediately; a master password or biometrics is required to unlock",
     "立即锁定应用，需要主密码或生物识别才能解锁", "即鎖應用，須以主密或生物識別方能啟"},
    {"passwordSet", "Master password set", "主密码已设置", "主密已設"},
    {"passwordChanged", "Master password changed", "主密码已修改", "主密已易"},
    {"passwordDisabled", "Master password disabled", "主密码已关闭", "主密已闔"},
    {"incorrect", "Incorrect master password", "主密码错误", "主密有誤"},
    {"disableQuestion",
     "Disable the master password? This also disables biometric unlock and the app will no longer be locked.",
     "确定要关闭主密码吗？关闭后将同时关闭生物识别解锁，应用不再锁定。",
     "果欲闔主密乎？闔之則並闔生物識別，應用不再鎖。"},
    {"cancel", "Cancel", "取消", "罷"},
    {"biometricUnavailable", "Biometrics are unavailable on this device", "当前设备不支持生物识别", "此器不支生物識別"},
    {"biometricCancelled", "Biometric authentication was cancelled", "生物识别验证已取消", "生物識別已止"},
    {"biometricFailed", "Failed to enable biometric unlock", "启用生物识别失败", "啟生物識別未成"},
    {"storeFailed", "Operation failed, please retry", "操作失败，请重试", "操作未成，請重試"},
};

QString text(const char *key) { return lookupText(kTexts, QString::fromLatin1(key)); }

} // namespace

SecuritySettingsActions::SecuritySettingsActions(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &SecuritySettingsActions::textsChanged);
}

QVariantMap SecuritySettingsActions::texts() const { return L10n::instance().texts(kTexts); }

// Takes a key of the table above, not a finished text.
void SecuritySettingsActions::tell(const char *key) { SnackbarService::instance().show(text(key)); }

// The caller's hadPassword chooses between change and set; it is not checked against the service
// here.
void SecuritySettingsActions::applySetOrChange(bool hadPassword, const QVariantMap &result)
{
    if (!result.contains(QStringLiteral("newPassword")))
        return; // cancelled
    setOrChange(hadPassword, result);
}

// The map is taken by copy, since the caller drops the task and its reference may end before the
// service answers.
QCoro::Task<void> SecuritySettingsActions::setOrChange(bool hadPassword, QVariantMap result)
{
    QPointer self(this);
    const QString next = result.value(QStringLiteral("newPassword")).toString();
    // Points to a string literal, which lives for the whole program, so it stays valid across the
    // wait.
    const char *done = hadPassword ? "passwordChanged" : "passwordSet";
    bool refused = false;
    try {
        if (hadPassword)
            co_await AppLockService::instance().changePassword(
                result.value(QStringLiteral("currentPassword")).toString(), next);
        else
            co_await AppLockService::instance().setPassword(next);
    } catch (const AppLockException &) {
        // Only noted here, so that refusal and success share the one check of the page and the one
        // message at the end.
        refused = true;
    } catch (const std::exception &e) {
        // Not the user's doing: logged, and the user learns it did not happen.
        appLogger().error(QStringLiteral("The master password could not be stored"), QString::fromUtf8(e.what()));
        // The log entry is written even if the page has gone; only the message needs it alive.
        if (self)
            SnackbarService::instance().show(text("storeFailed"), SnackbarService::Error);
        co_return;
    }
    if (self)
        self->tell(refused ? "incorrect" : done);
}

void SecuritySettingsActions::confirmDisable() { askDisable(); }

// Only asks. The password is still in place when this ends and is removed by disable(), once the
// current one has been entered.
QCoro::Task<void> SecuritySettingsActions::askDisable()
{
    QPointer self(this);
    QList<AlertAction> choices{AlertAction{text("cancel"), false, false, false},
                               AlertAction{text("disable"), true, true, true}};
    const QVariant answer = co_await AlertService::instance().showErrorAlert(text("disableQuestion"), text("disable"),
                                                                             choices, true);
    if (self && answer.toBool())
        emit self->disableDialogRequested();
}

void SecuritySettingsActions::applyDisable(const QVariantMap &result)
{
    // A result without the current password is treated as a cancelled dialog, and the master
    // password stays.
    if (!result.contains(QStringLiteral("currentPassword")))
        return;
    disable(result.value(QStringLiteral("currentPassword")).toString());
}

// The password is copied into the coroutine, as the temporary it comes from ends with the calling
// statement.
QCoro::Task<void> SecuritySettingsActions::disable(QString current)
{
    QPointer self(this);
    bool refused = false;
    try {
        // The service checks the current password. A refusal arrives as an AppLockException and is
        // shown as an incorrect password.
        co_await AppLockService::instance().removePassword(current);
    } catch (const AppLockException &) {
        refused = true;
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("The master password could not be removed"), QString::fromUtf8(e.what()));
        if (self)
            SnackbarService::instance().show(text("storeFailed"), SnackbarService::Error);
        co_return;
    }
    if (self)
        self->tell(refused ? "incorrect" : "passwordDisabled");
}

void SecuritySettingsActions::toggleBiometricUnlock(bool on) { setBiometric(on); }

// Success is silent, as failure then stays null. Enabling is awaited, while disabling is a plain
// call that finishes within this step.
QCoro::Task<void> SecuritySettingsActions::setBiometric(bool on)
{
    QPointer self(this);
    // The switch follows the app lock's flag when it notifies, never this call.
    const char *failure = nullptr;
    try {
        if (on)
            co_await AppLockService::instance().enableBiometrics();
        else
            AppLockService::instance().disableBiometrics();
    } catch (const AppLockException &e) {
        // Maps the service's code to a text key. Unavailable and cancelled have their own texts;
        // another code, such as "x", falls through to the general failure.
        failure = e.code() == QLatin1String("biometricUnavailable") ? "biometricUnavailable"
            : e.code() == QLatin1String("biometricCancelled")       ? "biometricCancelled"
                                                                    : "biometricFailed";
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("Biometric unlock could not be changed"), QString::fromUtf8(e.what()));
        failure = "biometricFailed";
    }
    if (self && failure)
        SnackbarService::instance().showError(text(failure));
}

// A free function, so locking can be asked for without a SecuritySettingsActions object. Without a
// master password it does not call lockNow() but tells the user where to set one.
void lockNowOrExplain()
{
    if (AppLockService::instance().hasPassword())
        AppLockService::instance().lockNow();
    else
        SnackbarService::instance().show(text("noLockSet"));
}

void SecuritySettingsActions::lockNow() { lockNowOrExplain(); }

} // namespace pm
