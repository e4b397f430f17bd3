// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasswordPages.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/session/AccountSecurityApi.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "shell/alerts/SnackbarService.h"

namespace pm {

namespace {

// Carries the forgot-password and change-password pages: it checks the fields, calls the server
// and reports the outcome. A button press builds a map from field to message key, stores its
// translated form in m_errors and stops if any field failed. Otherwise a detached coroutine sends
// the request, shows a snackbar and, on success, navigates away. Sending the verification code
// skips the map and reports its problems by snackbar alone. Both pages share this table and the
// helpers below, and both use m_busy to keep a second request from starting meanwhile.
const LocalizedText kTexts[] = {
    {"forgotTitle", "Forgot Password", "忘记密码", "忘記密碼"},
    {"forgotNote",
     "Enter the email registered to your account. We will send a verification code to reset your password.",
     "输入注册账号时使用的邮箱，我们将发送验证码用于重置密码。",
     "請輸入註冊賬號所用之郵箱，我們將發送驗證碼以重置密碼。"},
    {"email", "Registered email", "注册邮箱", "註冊郵箱"},
    {"code", "Verification code", "验证码", "驗證碼"},
    {"sendCode", "Send Code", "发送验证码", "發送驗證碼"},
    {"resend", "Resend", "重新发送", "重新發送"},
    {"newPassword", "New password", "新密码", "新密碼"},
    {"confirmPassword", "Confirm new password", "确认新密码", "確認新密碼"},
    {"resetSubmit", "Reset Password", "重置密码", "重置密碼"},
    {"emailMissing", "Please enter your email", "请输入邮箱", "請輸入郵箱"},
    {"passwordMissing", "Please enter a new password", "请输入新密码", "請輸入新密碼"},
    {"confirmMissing", "Please confirm the new password", "请再次输入新密码", "請再次輸入新密碼"},
    {"mismatch", "Passwords do not match", "两次输入的密码不一致", "兩次輸入之密碼不一致"},
    {"codeSent", "Verification code sent. Check your email.", "验证码已发送，请查收邮件", "驗證碼已發送，請查收郵件"},
    {"codeNotSent", "Failed to send verification code", "验证码发送失败", "驗證碼發送失敗"},
    {"codeMissing", "Please enter the verification code", "请输入验证码", "請輸入驗證碼"},
    {"resetDone", "Password reset successfully", "密码重置成功", "密碼重置成功"},
    {"resetFailed", "Password reset failed. Check the code or email.", "密码重置失败，请检查验证码或邮箱",
     "密碼重置失敗，請檢查驗證碼或郵箱"},
    {"changeTitle", "Change Password", "修改密码", "修改密碼"},
    {"currentPassword", "Current password", "当前密码", "當前密碼"},
    {"currentMissing", "Please enter your current password", "请输入当前密码", "請輸入當前密碼"},
    {"notLoggedIn", "Not logged in", "未登录", "未登錄"},
    {"changed", "Password changed", "密码修改成功", "密碼修改成功"},
    {"changeFailed", "Failed to change password. Check your current password.", "密码修改失败，请检查当前密码",
     "密碼修改失敗，請檢查當前密碼"},
};

void snackbar(const char *key) { SnackbarService::instance().show(password_pages::text(QString::fromLatin1(key))); }

// Only an empty password is a problem here: one made of spaces passes, and no length or strength
// is checked.
QString newPasswordProblem(const QString &password)
{
    return password.isEmpty() ? QStringLiteral("passwordMissing") : QString();
}

// Emptiness is tested first, so an empty confirmation asks for input and is not called a mismatch.
// "abc" against "abd" gives "mismatch".
QString confirmProblem(const QString &confirm, const QString &password)
{
    if (confirm.isEmpty())
        return QStringLiteral("confirmMissing");
    return confirm != password ? QStringLiteral("mismatch") : QString();
}

// The maps hold an entry for each field even when it passes, so whether the form is valid depends
// on the values and not on the map being empty.
bool anyProblem(const QVariantMap &problems)
{
    return std::any_of(problems.begin(), problems.end(), [](const QVariant &v) { return !v.toString().isEmpty(); });
}

// Keeps the same field names and leaves passed fields as empty strings, without looking up an
// empty key.
QVariantMap asTexts(const QVariantMap &problems)
{
    QVariantMap out;
    for (auto it = problems.begin(); it != problems.end(); ++it)
        out.insert(it.key(), it.value().toString().isEmpty() ? QString() : password_pages::text(it.value().toString()));
    return out;
}

} // namespace

namespace password_pages {

QString text(const QString &key) { return lookupText(kTexts, key, L10n::instance().language()); }
QVariantMap texts() { return L10n::instance().texts(kTexts); }

QVariantMap resetProblems(const QString &email, const QString &password, const QString &confirm)
{
    // The address is trimmed, so spaces alone count as missing; runSendCode and runReset trim it
    // the same way before sending. Its format is not checked.
    return {{QStringLiteral("email"), email.trimmed().isEmpty() ? QStringLiteral("emailMissing") : QString()},
            {QStringLiteral("password"), newPasswordProblem(password)},
            {QStringLiteral("confirm"), confirmProblem(confirm, password)}};
}

QVariantMap changeProblems(const QString &current, const QString &password, const QString &confirm)
{
    // The current password is not trimmed, since runSubmit sends it exactly as typed. A new
    // password equal to the current one passes these checks.
    return {{QStringLiteral("current"), current.isEmpty() ? QStringLiteral("currentMissing") : QString()},
            {QStringLiteral("password"), newPasswordProblem(password)},
            {QStringLiteral("confirm"), confirmProblem(confirm, password)}};
}

} // namespace password_pages

// --- ForgotPasswordState ---------------------------------------------------------------------------

ForgotPasswordState::ForgotPasswordState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &ForgotPasswordState::textsChanged);
    // One tick per second, because m_countdown counts whole seconds.
    m_timer.setInterval(1000);
    connect(&m_timer, &Timer::timeout, this, &ForgotPasswordState::tickCountdown);
}

void ForgotPasswordState::setRouter(router::AppRouter *router)
{
    m_router = router;
    emit changed();
}

QString ForgotPasswordState::sendLabel() const
{
    // The label goes from "Send Code" to "Resend (60)", counts down to "Resend (1)" and then stays
    // "Resend". After a failed first send m_codeSent is still false, so it remains "Send Code".
    if (m_countdown > 0)
        return password_pages::text(QStringLiteral("resend")) + QStringLiteral(" (") + QString::number(m_countdown)
            + QStringLiteral(")");
    return password_pages::text(m_codeSent ? QStringLiteral("resend") : QStringLiteral("sendCode"));
}

void ForgotPasswordState::sendCode()
{
    // Refuses while a request runs, a reset included since it shares m_busy, and while the
    // countdown is above 0. runSendCode does not repeat this test.
    if (!canSend())
        return;
    runDetached(runSendCode(), QStringLiteral("ForgotPassword.sendCode"));
}

QCoro::Task<void> ForgotPasswordState::runSendCode()
{
    const QString email = m_email.trimmed();
    if (email.isEmpty()) {
        snackbar("emailMissing");
        co_return;
    }
    // Must exist before the co_await: the page can be destroyed while the request is under way,
    // and self then reads null.
    QPointer self(this);
    m_busy = true;
    emit changed();
    const bool ok = co_await api::forgotPassword(email);
    if (!self)
        co_return;
    m_busy = false;
    // Only a success starts the countdown. After a failure canSend() is true again as soon as
    // m_busy drops, so the user can retry at once.
    if (ok) {
        m_codeSent = true;
        m_countdown = kResendSeconds;
        // Stopping first restarts the period, so the first tick comes a full second after the
        // countdown is set to 60.
        m_timer.stop();
        m_timer.start();
    }
    emit changed();
    snackbar(ok ? "codeSent" : "codeNotSent");
}

void ForgotPasswordState::tickCountdown()
{
    // From 60, the sixtieth tick reaches 0 and stops the timer. The signal below is what lets QML
    // see the new label and canSend.
    --m_countdown;
    if (m_countdown <= 0) {
        m_countdown = 0;
        m_timer.stop();
    }
    emit changed();
}

void ForgotPasswordState::reset()
{
    if (m_busy)
        return;
    const QVariantMap problems = password_pages::resetProblems(m_email, m_password, m_confirm);
    // Stored before the early return, so that messages show when a check fails and old ones vanish
    // from fields that now pass. The code is not among these fields; runReset checks it.
    m_errors = asTexts(problems);
    emit changed();
    if (anyProblem(problems))
        return;
    runDetached(runReset(), QStringLiteral("ForgotPassword.reset"));
}

QCoro::Task<void> ForgotPasswordState::runReset()
{
    bool isNumber = false;
    // The code is sent as a number. Empty text, letters or a value too large for 64 bits all clear
    // isNumber and show "codeMissing" without calling the server. "004217" is sent as 4217.
    const qint64 code = m_code.trimmed().toLongLong(&isNumber, 10);
    if (!isNumber) {
        snackbar("codeMissing");
        co_return;
    }
    QPointer self(this);
    m_busy = true;
    emit changed();
    const bool ok = co_await api::resetPassword(m_email.trimmed(), code, m_password);
    if (!self)
        co_return;
    m_busy = false;
    emit changed();
    // On failure the page and its fields stay as they are, so a mistyped code can be corrected and
    // sent again.
    if (!ok) {
        snackbar("resetFailed");
        co_return;
    }
    snackbar("resetDone");
    // Navigation is the last step: no member is touched after it, which matters if leaving the
    // page destroys this object.
    if (m_router)
        m_router->go(QStringLiteral("/login"));
}

void ForgotPasswordState::back()
{
    if (m_router)
        m_router->pop();
}

// --- ChangePasswordState ---------------------------------------------------------------------------

ChangePasswordState::ChangePasswordState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &ChangePasswordState::textsChanged);
}

void ChangePasswordState::setRouter(router::AppRouter *router)
{
    m_router = router;
    emit changed();
}

void ChangePasswordState::submit()
{
    if (m_busy)
        return;
    const QVariantMap problems = password_pages::changeProblems(m_current, m_password, m_confirm);
    m_errors = asTexts(problems);
    emit changed();
    if (anyProblem(problems))
        return;
    runDetached(runSubmit(), QStringLiteral("ChangePassword.submit"));
}

QCoro::Task<void> ChangePasswordState::runSubmit()
{
    const AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    // The stored password is only tested for presence; the request carries the current password
    // typed in the form. Without a uid or a stored password no request is made.
    if (!uid || !auth.password()) {
        snackbar("notLoggedIn");
        co_return;
    }
    QPointer self(this);
    m_busy = true;
    emit changed();
    // The field is open to QML while the request runs, so this copy ensures that the password sent
    // is also the one adopted.
    const QString newPassword = m_password;
    const bool ok = co_await api::changePassword(*uid, m_current, newPassword);
    // Runs before the self test on purpose of order: once the server has accepted the change, the
    // session must take the new password even if the page is gone. It uses no member, only the
    // copy in the coroutine frame.
    if (ok)
        co_await AuthState::instance().adoptChangedPassword(newPassword);
    if (!self)
        co_return;
    m_busy = false;
    emit changed();
    if (!ok) {
        snackbar("changeFailed");
        co_return;
    }
    snackbar("changed");
    // Without a page to return to, the form stays open after the success message.
    if (m_router && m_router->canPop())
        m_router->pop();
}

void ChangePasswordState::back()
{
    if (m_router)
        m_router->pop();
}

} // namespace pm
