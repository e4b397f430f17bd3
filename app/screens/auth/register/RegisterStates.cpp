// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegisterStates.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/ServerInfoFetch.h"
#include "services/api/session/PasswordLogin.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/l10n/TextTables.h"
#include "shell/alerts/SnackbarService.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

namespace pm {

namespace {

// Runs the three registration pages: field checks, captcha, the registration request and the
// activation by code. Each check returns a message key, empty for a pass, and that key is looked
// up in this table in the current language. Data moves forward as the argument map a page is
// opened with: the first page hands over name, password and captcha answer, the second sends them
// and, if an e-mail is required, opens the third with the new account's uid. A refused captcha
// travels back through a shared notice object. The requests are coroutines that may outlive their
// page, so they hold a guarded pointer to it and test it after waiting.
const LocalizedText kTexts[] = {
    {"register", "Register", "注册", "註冊"},
    {"createTitle", "Create New Account", "创建新账户", "創新賬戶"},
    {"createSubtitle", "Set up your account", "设置你的账户", "設君之賬戶"},
    {"username", "Username", "用户名", "名號"},
    {"password", "Password", "密码", "密碼"},
    {"confirmPassword", "Confirm Password", "确认密码", "確認密碼"},
    {"next", "Next", "下一步", "次步"},
    {"backToLoginLink", "Already have an account? Back to login", "已有账户？返回登录", "已有賬戶？返登入"},
    {"confirmDetails", "Confirm your registration details", "确认你的注册信息", "確認註冊之詳"},
    {"enterEmail", "Enter your email", "输入你的邮箱", "輸入君之郵箱"},
    {"email", "Email", "邮箱", "郵箱"},
    {"complete", "Complete Registration", "完成注册", "完成註冊"},
    {"previous", "Previous", "上一步", "前步"},
    {"enterCode", "Enter verification code", "输入验证码", "輸入驗證碼"},
    {"codeLabel", "Verification Code (6 digits)", "验证码（6 位）", "驗證碼（六位）"},
    {"backToLogin", "Back to Login", "返回登录", "返登入"},
    {"usernameEmpty", "Please enter username", "请输入用户名", "請輸入名號"},
    {"usernameShort", "Username must be at least 3 characters", "用户名至少需要3个字符", "名號至少需三字"},
    {"passwordEmpty", "Please enter password", "请输入密码", "請輸入密碼"},
    {"confirmEmpty", "Please enter password again", "请再次输入密码", "請再輸密碼"},
    {"confirmMismatch", "Passwords do not match", "两次输入的密码不一致", "兩次所輸密碼不一"},
    {"captchaEmpty", "Please enter the captcha", "请输入验证码", "請輸入驗證碼"},
    {"captchaIncorrect", "Captcha is incorrect, please try again", "验证码错误，请重新输入", "驗證碼誤，請復輸之"},
    {"registerFailed", "Registration failed, please try again", "注册失败，请重试", "註冊未成，請重試"},
    {"registerRefused", "Registration failed: %1", "注册失败：%1", "註冊未成：%1"},
    {"userExists", "This user name is already taken", "该用户名已被使用", "此名已為人所用"},
    {"codeEmpty", "Please enter verification code", "请输入验证码", "請輸入驗證碼"},
    {"codeShape", "Verification code must be 6 digits", "验证码必须是6位数字", "驗證碼須六位數字"},
    {"activateFailed", "Activation failed, please check the code", "激活失败，请检查激活码", "激活未成，請查激活碼"},
    {"successTitle", "Registration Successful!", "注册成功！", "註冊成矣！"},
    {"successNote", "Your account has been created successfully", "您的账户已成功创建", "君之賬戶已成"},
    // The captcha block.
    {"captcha", "Captcha", "验证码", "驗證碼"},
    {"verify", "Verify", "验证", "驗之"},
    {"refresh", "Refresh", "刷新", "更新"},
    {"captchaPrompt", "Complete the captcha to continue.", "请完成人机验证以继续。", "請完人機之驗以繼行。"},
    {"captchaVerified", "Captcha verified", "验证已通过", "驗證已過"},
    {"captchaLoading", "Loading captcha...", "正在加载验证码...", "方載驗證碼…"},
    {"captchaBroken", "The captcha image cannot be shown; refresh for a new one", "验证码图片无法显示，请刷新",
     "驗證碼圖不能顯，請更新"},
    {"close", "Close", "关闭", "關閉"},
    // The e-mail checks are English in every language.
    {"emailRequired", "This field is required", "This field is required", "This field is required"},
    {"emailNoAt", "Email must contain \"@\"", "Email must contain \"@\"", "Email must contain \"@\""},
    {"emailManyAt", "Email cannot contain multiple \"@\"", "Email cannot contain multiple \"@\"",
     "Email cannot contain multiple \"@\""},
    {"emailDomain", "Email must contain a valid domain (e.g. .com)", "Email must contain a valid domain (e.g. .com)",
     "Email must contain a valid domain (e.g. .com)"},
    {"emailInvalid", "Please enter a valid email address", "Please enter a valid email address",
     "Please enter a valid email address"},
};

// Takes a message key, not a finished text; a text that needs an argument filled in goes to the
// service directly, as the refused registration does.
void snackbar(const QString &key) { SnackbarService::instance().show(registration::text(key)); }

} // namespace

namespace registration {

// Looks the language up at each call, so a text fetched after a language change is already in the
// new language.
QString text(const QString &key) { return lookupText(kTexts, key, L10n::instance().language()); }
QVariantMap texts() { return L10n::instance().texts(kTexts); }

// Blank input is tested first, so three spaces report the empty field and not a length problem.
QString usernameProblem(const QString &username)
{
    if (username.trimmed().isEmpty())
        return QStringLiteral("usernameEmpty");
    // Counts UTF-16 units of the text as typed: "ab" gives "usernameShort", "abc" passes.
    if (username.size() < 3)
        return QStringLiteral("usernameShort");
    return {};
}

QString passwordProblem(const QString &password)
{
    // Trimming serves only the test for blank input; the password itself is handed on exactly as
    // typed.
    return password.trimmed().isEmpty() ? QStringLiteral("passwordEmpty") : QString();
}

QString confirmProblem(const QString &confirm, const QString &password)
{
    if (confirm.trimmed().isEmpty())
        return QStringLiteral("confirmEmpty");
    // "secret " against "secret" is a mismatch, because the password is also sent with its spaces.
    return confirm != password ? QStringLiteral("confirmMismatch") : QString(); // no trimming
}

QString emailProblem(const QString &email)
{
    const QString t = email.trimmed();
    if (t.isEmpty())
        return QStringLiteral("emailRequired");
    const qsizetype ats = t.count(u'@');
    if (ats == 0)
        return QStringLiteral("emailNoAt");
    if (ats > 1)
        return QStringLiteral("emailManyAt");
    // Exactly one "@" is left at this point, so the domain is all that follows it; "a@" gives an
    // empty domain.
    const QString domain = t.mid(t.lastIndexOf(u'@') + 1);
    if (domain.isEmpty() || !domain.contains(u'.'))
        return QStringLiteral("emailDomain");
    // Static, so the pattern is built once and reused at each keystroke that is checked.
    static const QRegularExpression shape(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
    return shape.match(t).hasMatch() ? QString() : QStringLiteral("emailInvalid");
}

QString codeProblem(const QString &code)
{
    const QString t = code.trimmed();
    if (t.isEmpty())
        return QStringLiteral("codeEmpty");
    // Tested on the trimmed text: " 123456 " passes, "12345" and "12a456" give codeShape.
    static const QRegularExpression sixDigits(QStringLiteral("^\\d{6}$"));
    return sixDigits.match(t).hasMatch() ? QString() : QStringLiteral("codeShape");
}

// False as well while no server information has arrived, so callers then treat an enabled captcha
// as the image one. "Image" with a capital letter counts as a web provider.
bool usesWebCaptcha(bool captchaEnabled, const std::optional<ServerInfo> &info)
{
    // Letter case matters: only exactly "image" (or nothing) is the image captcha.
    return captchaEnabled && info && !info->captcha_provider.isEmpty()
        && info->captcha_provider != QLatin1String("image");
}

QString imageAddress(const QString &base64)
{
    // Strict decoding: one character outside the base64 alphabet rejects the whole text instead of
    // being skipped. Characters that Latin-1 cannot hold turn into "?" and so are rejected too.
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    // The format is detected from the bytes, so the server may send other picture types than PNG
    // as long as Qt can read them.
    const QImage image = QImage::fromData(decoded.decoded);
    if (image.isNull())
        return {};
    // Written again as a PNG: the view is only ever handed a picture that decodes.
    QByteArray png;
    // The buffer writes straight into png, which therefore holds the finished file once save has
    // returned.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace registration

RegisterTexts::RegisterTexts(QObject *parent) : QObject(parent)
{
    // The texts are computed on reading, so passing the signal on is all it takes for bindings to
    // fetch them again.
    connect(&L10n::instance(), &L10n::languageChanged, this, &RegisterTexts::textsChanged);
}

RegistrationNotices &RegistrationNotices::instance()
{
    // Created on first use and shared: the sending step and the first page must reach the same
    // object, or the signal would find no listener.
    static RegistrationNotices notices;
    return notices;
}

// --- RegisterState -------------------------------------------------------------------------------

RegisterState::RegisterState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &RegisterState::textsChanged);
    // With this object as the receiver, the connection ends when the page's state is destroyed,
    // and a later notice cannot reach a dead page.
    connect(&RegistrationNotices::instance(), &RegistrationNotices::captchaRejected, this,
            &RegisterState::onCaptchaRejected);
}

RegisterState::~RegisterState() = default;

void RegisterState::setRouter(router::AppRouter *router)
{
    // Held as a QPointer, which turns null if the router is destroyed first; hence the test before
    // each navigation.
    m_router = router;
    emit changed();
}

bool RegisterState::usesWebCaptcha() const { return registration::usesWebCaptcha(m_captchaEnabled, m_serverInfo); }

// Only arguments that really are strings are taken over. A missing key yields an invalid variant
// and leaves the field as it was, instead of clearing it.
void RegisterState::open(const QVariantMap &args)
{
    const QVariant username = args.value(QStringLiteral("username"));
    const QVariant password = args.value(QStringLiteral("password"));
    if (username.metaType().id() == QMetaType::QString)
        m_username = username.toString();
    if (password.metaType().id() == QMetaType::QString)
        m_password = password.toString();
    emit changed();
    runDetached(loadServerInfo(), QStringLiteral("RegisterScreen.loadServerInfo"));
}

QCoro::Task<void> RegisterState::loadServerInfo()
{
    // The page can be closed while the coroutine waits. The guarded pointer is tested after each
    // wait, before a member is touched; without it the resumed code would write into a destroyed
    // object.
    QPointer self(this);
    try {
        const QString base = co_await PmApiClient::instance().baseUrl();
        if (!self)
            co_return;
        // Kept before the next request, so the captcha calls have the address even when no server
        // information comes back.
        m_baseUrl = base;
        const std::optional<ServerInfo> info = co_await api::fetchServerInfo(base);
        if (!self)
            co_return;
        m_serverInfo = info;
        // Without server information both settings are false: no e-mail is asked for and no
        // captcha is shown.
        m_requiresEmail = info && info->email_activate;
        m_captchaEnabled = info && info->captcha;
        // Cleared before the captcha is fetched, so the page stops waiting for the server
        // information while the picture is still on its way.
        m_loadingServerInfo = false;
        emit changed();
        // usesWebCaptcha reads m_serverInfo and m_captchaEnabled, so both must be set by now. A
        // web captcha has no picture to load; its token comes from captchaPageClosed.
        if (m_captchaEnabled && !usesWebCaptcha())
            co_await runLoadCaptcha();
    } catch (...) {
        appLogger().error(QStringLiteral("RegisterScreen: fetchServerInfo failed"), currentFailureText());
        // The loading flag has to fall on failure too, or the page would stay in its loading state
        // for good.
        if (self) {
            m_loadingServerInfo = false;
            emit changed();
        }
    }
}

void RegisterState::loadCaptcha()
{
    if (m_loadingCaptcha)
        return; // loads of one page never overlap
    // A QCoro task starts running at once, so the loading flag is set before this call returns and
    // a second click is turned away by the test above.
    runDetached(runLoadCaptcha(), QStringLiteral("RegisterScreen.loadCaptcha"));
}

QCoro::Task<void> RegisterState::runLoadCaptcha()
{
    QPointer self(this);
    m_loadingCaptcha = true;
    emit changed();
    try {
        QString base;
        // Uses the address loadServerInfo stored; only if that has not happened is the client
        // asked again.
        if (m_baseUrl)
            base = *m_baseUrl;
        else
            base = co_await PmApiClient::instance().baseUrl();
        if (!self)
            co_return;
        const std::optional<CaptchaChallenge> challenge = co_await api::getCaptcha(base);
        if (!self)
            co_return;
        // An empty result replaces the old challenge as well, so an outdated picture is not left
        // standing. After an exception, by contrast, the old one stays.
        m_challenge = challenge;
        // A challenge whose picture does not decode leaves hasChallenge true with an empty image,
        // which lets the view tell a broken picture from no challenge.
        m_captchaImage = challenge ? registration::imageAddress(challenge->pic) : QString();
        // What was typed belonged to the previous picture and cannot match the new one.
        m_captchaCode.clear();
        m_loadingCaptcha = false;
        emit changed();
    } catch (...) {
        appLogger().error(QStringLiteral("RegisterScreen: getCaptcha failed"), currentFailureText());
        if (self) {
            m_loadingCaptcha = false;
            emit changed();
        }
    }
}

// Collects the problems of all fields in one pass but returns only the first failing key. With the
// name "ab" and an empty confirmation, m_errors gets both messages and the result is "username".
QString RegisterState::submit()
{
    m_errors.clear();
    const auto check = [this](const QString &field, const QString &problem) {
        if (!problem.isEmpty())
            m_errors.insert(field, registration::text(problem));
    };
    check(QStringLiteral("username"), registration::usernameProblem(m_username));
    check(QStringLiteral("password"), registration::passwordProblem(m_password));
    check(QStringLiteral("confirm"), registration::confirmProblem(m_confirm, m_password));
    // Concerns the image captcha only; a missing web token has no input field and is reported
    // further down through pageMessage.
    if (m_captchaEnabled && !usesWebCaptcha() && m_captchaCode.trimmed().isEmpty())
        m_errors.insert(QStringLiteral("captcha"), registration::text(QStringLiteral("captchaEmpty")));
    emit changed();
    // The order is spelled out because a QVariantMap is sorted by key and would put "captcha"
    // before "username".
    for (const char *field : {"username", "password", "confirm", "captcha"}) {
        if (m_errors.contains(QLatin1String(field)))
            return QLatin1String(field);
    }
    // Reached only when the fields have passed, so the user is not sent to the captcha while other
    // input is still wrong.
    if (usesWebCaptcha() && captchaToken().isEmpty()) {
        emit pageMessage(registration::text(QStringLiteral("captchaEmpty")));
        return QStringLiteral("captchaToken");
    }
    if (m_router)
        m_router->push(QStringLiteral("/register/step2"), step2Data());
    return {};
}

// The keys must match those RegisterStep2State reads. An invalid variant stands for "not given":
// the next step turns it into an absent value, whereas an empty string would be sent as a field.
QVariantMap RegisterState::step2Data() const
{
    QVariantMap data{{QStringLiteral("username"), m_username},
                     {QStringLiteral("password"), m_password},
                     {QStringLiteral("requiresEmail"), m_requiresEmail}};
    if (usesWebCaptcha()) {
        data.insert(QStringLiteral("captchaToken"), m_captchaToken ? QVariant(*m_captchaToken) : QVariant());
    } else {
        data.insert(QStringLiteral("captchaStamp"), m_challenge ? QVariant(m_challenge->stamp) : QVariant());
        // The code typed is passed on untrimmed; with the captcha switched off it is an invalid
        // variant and is left out of the request.
        data.insert(QStringLiteral("captchaCode"), m_captchaEnabled ? QVariant(m_captchaCode) : QVariant());
    }
    return data;
}

void RegisterState::onCaptchaRejected()
{
    // The user must solve it again.
    if (usesWebCaptcha()) {
        // Dropping the token makes submit stop again until the captcha page delivers a new one.
        m_captchaToken.reset();
        emit changed();
    } else if (m_captchaEnabled) {
        // Loading a new challenge also empties the typed code, so submit asks for it again.
        loadCaptcha();
    }
}

void RegisterState::openCaptchaPage()
{
    // The address is known only after loadServerInfo has got that far; until then a click has no
    // effect.
    if (!m_baseUrl)
        return;
    // This class opens no window itself: the view shows the page and reports its end through
    // captchaPageClosed.
    emit captchaPageRequested(QUrl(*m_baseUrl + QStringLiteral("/auth/captcha/page")));
}

void RegisterState::captchaPageClosed(const QString &token)
{
    if (token.isEmpty())
        return; // closed without a result: the earlier token stays
    m_captchaToken = token;
    emit changed();
}

void RegisterState::back()
{
    if (m_router)
        m_router->pop();
}

// --- RegisterStep2State --------------------------------------------------------------------------

RegisterStep2State::RegisterStep2State(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &RegisterStep2State::textsChanged);
}

void RegisterStep2State::setRouter(router::AppRouter *router)
{
    m_router = router;
    emit changed();
}

void RegisterStep2State::open(const QVariantMap &args)
{
    // The whole map is kept, since requiresEmail and username are read from it on demand and
    // runSubmit takes the captcha values from it.
    m_args = args;
    emit changed();
}

void RegisterStep2State::setEmail(const QString &email)
{
    // An unchanged text is skipped only after the first edit. A first call with "" equals the
    // initial value but still runs the check and shows emailRequired.
    if (m_email == email && m_touched)
        return;
    m_email = email;
    m_touched = true;
    const QString problem = registration::emailProblem(email);
    m_emailError = problem.isEmpty() ? QString() : registration::text(problem);
    emit changed();
}

void RegisterStep2State::submit()
{
    // Prevents a double click from registering the same name twice; runSubmit sets the flag before
    // its first wait.
    if (m_submitting)
        return;
    // Checks again, because the user may submit without ever having edited the field, in which
    // case setEmail has not run.
    if (requiresEmail()) {
        const QString problem = registration::emailProblem(m_email);
        m_emailError = problem.isEmpty() ? QString() : registration::text(problem);
        // Sent on success too, so that an earlier message disappears from the view.
        emit changed();
        if (!problem.isEmpty())
            return;
    }
    runDetached(runSubmit(), QStringLiteral("RegisterStep2.submit"));
}

QCoro::Task<void> RegisterStep2State::runSubmit()
{
    QPointer self(this);
    m_submitting = true;
    emit changed();
    // Gives a value only for a real string, which is how the invalid variants of step2Data become
    // absent fields. It reads a member, so it may be used only before the first wait.
    const auto optionalText = [this](const char *key) -> std::optional<QString> {
        const QVariant v = m_args.value(QLatin1String(key));
        return v.metaType().id() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    // A local copy, because the name is needed again after the waits for the profile lookup and
    // the next page.
    const QString username = m_args.value(QStringLiteral("username")).toString();
    // Sent trimmed, as it was checked.
    const std::optional<QString> email = requiresEmail() ? std::optional<QString>(m_email.trimmed()) : std::nullopt;
    const RegisterAnswer answer = co_await api::registerAccount(
        username, m_args.value(QStringLiteral("password")).toString(), optionalText("captchaCode"),
        optionalText("captchaStamp"), optionalText("captchaToken"), email);
    if (!self)
        co_return;
    m_submitting = false;
    emit changed();
    switch (answer.result) {
    case RegisterResult::success: {
        // With no e-mail to confirm, the registration ends here. Otherwise the account needs its
        // activation code first, and that request needs the uid, which the answer does not carry
        // and which is looked up by name.
        if (!requiresEmail()) {
            if (m_router)
                m_router->go(QStringLiteral("/register/success"));
            co_return;
        }
        const QString base = co_await PmApiClient::instance().baseUrl();
        const std::optional<UserProfile> profile = co_await api::getUserByUsername(base, username);
        // One test after both waits is enough, as only local values are used between them.
        if (!self)
            co_return;
        // The profile holds the uid as text. Something like "12a" sets isNumber to false, and the
        // code page is not opened without a usable uid.
        bool isNumber = false;
        const qint64 uid = profile ? profile->uid.toLongLong(&isNumber, 10) : 0;
        if (!profile || !isNumber) {
            snackbar(QStringLiteral("registerFailed"));
            co_return;
        }
        if (m_router)
            m_router->push(QStringLiteral("/register/step3"),
                           QVariantMap{{QStringLiteral("username"), username}, {QStringLiteral("uid"), uid}});
        co_return;
    }
    case RegisterResult::captchaInvalid:
        snackbar(QStringLiteral("captchaIncorrect"));
        // Tells the first page, a separate object, to drop its token or fetch a new picture, so it
        // is ready when the user lands there.
        emit RegistrationNotices::instance().captchaRejected();
        if (m_router)
            m_router->pop();
        co_return;
    case RegisterResult::failed: {
        // The server's reason in the window's language where the client knows the code, else its own words.
        const QString reason = answer.errorCode == QLatin1String("USER_EXISTS")
            ? registration::text(QStringLiteral("userExists"))
            : apiErrorMessage(answer.errorCode, answer.errorMessage, L10n::instance().language());
        // With a known reason the general text is filled in, for example "Registration failed:
        // This user name is already taken"; without one the message has no gap to fill.
        if (reason.isEmpty())
            snackbar(QStringLiteral("registerFailed"));
        else
            SnackbarService::instance().show(registration::text(QStringLiteral("registerRefused")).arg(reason));
        co_return;
    }
    }
}

void RegisterStep2State::back()
{
    if (m_router)
        m_router->pop();
}

// --- RegisterStep3State --------------------------------------------------------------------------

RegisterStep3State::RegisterStep3State(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &RegisterStep3State::textsChanged);
}

void RegisterStep3State::setRouter(router::AppRouter *router)
{
    m_router = router;
    emit changed();
}

// A missing or unreadable uid becomes 0. No signal is needed, since the uid is not a property of
// the view.
void RegisterStep3State::open(const QVariantMap &args) { m_uid = args.value(QStringLiteral("uid")).toLongLong(); }

void RegisterStep3State::submit()
{
    if (m_submitting)
        return;
    // The message is set or cleared on each attempt, so correcting the code and submitting again
    // removes the old error.
    const QString problem = registration::codeProblem(m_code);
    m_codeError = problem.isEmpty() ? QString() : registration::text(problem);
    emit changed();
    if (!problem.isEmpty())
        return;
    runDetached(runSubmit(), QStringLiteral("RegisterStep3.submit"));
}

QCoro::Task<void> RegisterStep3State::runSubmit()
{
    QPointer self(this);
    bool isNumber = false;
    // Base 10 is fixed, so a leading zero does not switch the base; "012345" is read as 12345.
    const qint64 code = m_code.trimmed().toLongLong(&isNumber, 10);
    // After submit's check the text is six digits and this cannot happen; it covers direct calls,
    // as runSubmit is public. It returns before the flag is set, so the page is not left busy.
    if (!isNumber) {
        snackbar(QStringLiteral("codeShape"));
        co_return;
    }
    m_submitting = true;
    emit changed();
    // False stands for a refusal by the server as well as a failed request, so both end in the
    // same message below.
    const bool activated = co_await api::activateAccount(m_uid, code);
    if (!self)
        co_return;
    m_submitting = false;
    emit changed();
    if (activated) {
        if (m_router)
            m_router->go(QStringLiteral("/register/success"));
        co_return;
    }
    snackbar(QStringLiteral("activateFailed"));
}

void RegisterStep3State::back()
{
    if (m_router)
        m_router->pop();
}

} // namespace pm
