// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnlockState.h"

#include "core/Log.h"
#include "services/api/applock/AppLockService.h"
#include "services/l10n/L10n.h"

#include <QPointer>

namespace pm {

// Runs password and biometric unlock attempts against AppLockService and turns their outcome into
// a busy flag, an error text and a countdown for QML. Both attempts are coroutines that share
// m_busy, so one excludes the other, and both report their end through setError. The wait is owned
// by the service: refreshWait copies it into m_waitSeconds whenever the service changes, the timer
// fires or a password attempt ends. The constructor calls refreshWait once, so a wait already
// running shows from the start.
UnlockState::UnlockState(QObject *parent) : QObject(parent)
{
    m_tick.setSingleShot(true);
    connect(&m_tick, &Timer::timeout, this, &UnlockState::refreshWait);
    connect(&AppLockService::instance(), &AppLockService::changed, this, [this] {
        refreshWait();
        emit changed();
    });
    connect(&L10n::instance(), &L10n::languageChanged, this, &UnlockState::changed);
    refreshWait();
}

void UnlockState::refreshWait()
{
    const qint64 ms = AppLockService::instance().remainingWaitMs();
    // Rounds up, so 1 ms still shows 1 and 0 shows only when the wait is over. With 2500 ms left,
    // seconds is 3 and the timer below runs 500 ms, to the moment 2000 ms remain and 2 is due.
    // While a wait runs the delay stays between 1 and 1000 ms, so it never spins on zero.
    const int seconds = static_cast<int>((ms + 999) / 1000);
    // Next tick when the shown second changes.
    if (ms > 0)
        m_tick.start(ms - qint64(seconds - 1) * 1000);
    else
        m_tick.stop();
    // The timer is rearmed before this return: a tick that arrives early sees the same second,
    // emits nothing and still gets a successor.
    if (seconds == m_waitSeconds)
        return;
    m_waitSeconds = seconds;
    emit changed();
}

QString UnlockState::waitText() const
{
    if (m_waitSeconds <= 0)
        return {};
    // 45 gives "45 s", 120 gives "2 min" and 125 gives "2 min 5 s". Each arg() fills the lowest
    // placeholder left, so minutes must come before seconds. The result then goes into %1 of
    // retryWait.
    const int minutes = m_waitSeconds / 60;
    const int seconds = m_waitSeconds % 60;
    QString duration;
    if (minutes == 0)
        duration = text(QStringLiteral("seconds")).arg(seconds);
    else if (seconds == 0)
        duration = text(QStringLiteral("minutes")).arg(minutes);
    else
        duration = text(QStringLiteral("minutesSeconds")).arg(minutes).arg(seconds);
    return text(QStringLiteral("retryWait")).arg(duration);
}

bool UnlockState::biometricEnabled() const { return AppLockService::instance().biometricEnabled(); }

namespace {
// The keys biometricUnavailable, biometricCancelled and biometricNotEnabled are also exception
// codes that runBiometricUnlock passes on as keys, so they cannot be renamed here alone.
const LocalizedText kTexts[] = {
    {"title", "Pellmar is locked", "Pellmar 已锁定", "Pellmar 已鎖"},
    {"subtitle", "Enter your master password to unlock", "输入主密码以解锁应用", "入主密以啟應用"},
    {"fieldLabel", "Master Password", "主密码", "主密"},
    {"biometricTooltip", "Unlock with biometrics", "使用生物识别解锁", "以生物識別啟"},
    {"button", "Unlock", "解锁", "啟"},
    {"wrongPassword", "Incorrect master password", "主密码错误", "主密有誤"},
    {"failure", "Unlock failed, please try again", "解锁失败，请重试", "解鎖未成，請再試"},
    {"biometricUnavailable", "Biometrics are unavailable on this device", "当前设备不支持生物识别", "此器不支生物識別"},
    {"biometricCancelled", "Biometric authentication was cancelled", "生物识别验证已取消", "生物識別已止"},
    {"biometricNotEnabled", "Biometric unlock is not enabled", "未启用生物识别解锁", "未啟生物識別解鎖"},
    {"retryWait", "Too many attempts, try again in %1", "尝试次数过多，请在 %1后重试", "屢試未中，請待 %1後再試"},
    {"seconds", "%1 s", "%1 秒", "%1 秒"},
    {"minutes", "%1 min", "%1 分钟", "%1 分"},
    {"minutesSeconds", "%1 min %2 s", "%1 分 %2 秒", "%1 分 %2 秒"},
};
} // namespace

QString UnlockState::text(const QString &key) const { return lookupText(kTexts, key); }

QVariantMap UnlockState::texts() const { return L10n::instance().texts(kTexts); }

// An empty key clears the text. The signal goes out even then, because the attempts set m_busy to
// false just before and rely on this call to announce it.
void UnlockState::setError(const QString &key)
{
    m_errorText = key.isEmpty() ? QString() : text(key);
    emit changed();
}

void UnlockState::clearError()
{
    if (m_errorText.isEmpty())
        return;
    m_errorText.clear();
    emit changed();
}

// The returned task is dropped. A QCoro task starts at once and runs on without its handle, but an
// exception leaving it would reach nobody, so the runners catch std::exception themselves.
void UnlockState::unlockWithPassword(const QString &password) { runPasswordUnlock(password); }
void UnlockState::unlockWithBiometrics() { runBiometricUnlock(); }

// The password is taken by value so that it lives in the coroutine frame; a reference could dangle
// once the caller returns at the first suspension.
QCoro::Task<void> UnlockState::runPasswordUnlock(QString password)
{
    // The button is held during the wait; the field's done action is held the same way.
    if (m_busy || m_waitSeconds > 0)
        co_return;
    m_errorText.clear();
    m_busy = true;
    emit changed();
    // Taken before the first suspension, while this is certainly alive. After the co_await,
    // members may be touched only once self has been tested.
    QPointer<UnlockState> self(this);
    QString errorKey;
    try {
        // False means the password was wrong; other failures arrive as exceptions. For retryLater
        // errorKey stays empty, and the refreshWait below brings up the countdown instead.
        const bool ok = co_await AppLockService::instance().unlockWithPassword(password);
        if (!ok)
            errorKey = QStringLiteral("wrongPassword");
    } catch (const AppLockException &e) {
        // A wait that began elsewhere shows as the wait, not as a failure.
        if (e.code() != QLatin1String("retryLater"))
            errorKey = QStringLiteral("failure");
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("UnlockScreen.unlockWithPassword failed"), QString::fromUtf8(e.what()));
        errorKey = QStringLiteral("failure");
    }
    // The screen may be gone: the client was unlocked another way.
    if (!self)
        co_return;
    // Cleared before the signals below, so that a handler reading busy already sees the attempt as
    // over. The wait is read again because the attempt may have started one.
    m_busy = false;
    refreshWait();
    setError(errorKey);
}

QCoro::Task<void> UnlockState::runBiometricUnlock()
{
    // Only a running attempt blocks this one; m_waitSeconds is not consulted, as the wait applies
    // to passwords.
    if (m_busy)
        co_return;
    m_errorText.clear();
    m_busy = true;
    emit changed();
    QPointer<UnlockState> self(this);
    QString errorKey;
    try {
        const bool ok = co_await AppLockService::instance().unlockWithBiometrics();
        if (!ok)
            errorKey = QStringLiteral("failure");
    } catch (const AppLockException &e) {
        const QString code = e.code();
        // These codes have rows of their own in kTexts and serve directly as keys. Any other code
        // would find no row, so it becomes "failure".
        if (code == QLatin1String("biometricUnavailable") || code == QLatin1String("biometricCancelled")
            || code == QLatin1String("biometricNotEnabled"))
            errorKey = code;
        else
            errorKey = QStringLiteral("failure");
    } catch (const std::exception &) {
        errorKey = QStringLiteral("failure");
    }
    if (!self)
        co_return;
    m_busy = false;
    setError(errorKey);
}

} // namespace pm
