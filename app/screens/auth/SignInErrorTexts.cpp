// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignInErrorTexts.h"

#include "services/l10n/LocalizedText.h"

namespace pm {

namespace {

// Turns a sign-in error code into the sentence the screen shows, in the language the caller passes
// in. An enum value becomes a key string in keyOf, and lookupText then finds the row with that key
// in this table and the wording for the language. The external sign-in first narrows the codes to
// those it reports by name, then takes the same path. The jwtDowngraded row has no enum value in
// keyOf and is reached through its own function.
const LocalizedText kTexts[] = {
    {"emptyFields", "Please enter username and password", "请输入用户名和密码", "請輸入名號與密碼"},
    {"userNotFound", "User not found", "用户不存在", "戶不存"},
    {"credentials", "Incorrect password", "密码错误", "密碼有誤"},
    {"sessionLimit", "Too many logged-in devices", "登录设备数量已达上限", "登入裝置數量已達上限"},
    {"duplicateSession", "This account is already signed in on this server by another instance.",
     "该账号已在另一实例中登录此服务器。", "此賬號已於它例登入此伺服器。"},
    {"pendingActivation", "Account not activated yet, please verify your email", "账号尚未激活，请先完成邮箱验证",
     "帳未啟，請先驗其郵"},
    {"banned", "This account has been banned", "账号已被封禁，如有异议可在登录页查看帮助或联系管理员", "帳號已被封禁"},
    {"network", "Network error, please try again", "网络错误，请重试", "網絡有誤，請重試"},
    {"server", "Server error, please try again later", "服务器错误，请稍后重试", "伺服器錯誤，請稍後重試"},
    {"serverKeyRejected", "The server's encryption key is refused: it must be an RSA key of at least 2048 bits",
     "服务器的加密密钥被拒绝：须为至少 2048 位的 RSA 密钥", "伺服器之加密密鑰見拒：須為至少 2048 位之 RSA 密鑰"},
    {"externalNotLinked",
     "This platform account is not linked to a Pellmar account, and auto-creation is disabled on the server.",
     "该平台账号尚未绑定到 Pellmar 账号，且服务器未开启自动创建", "帳未繫於 Pellmar 之帳，且服器未啟自建"},
    {"externalTokenInvalid",
     "The token issued by the auth platform was rejected: check that the server trusts that platform "
     "(jwt_external_issuers).",
     "平台签发的登录凭证无效：请确认服务器已信任该认证平台（jwt_external_issuers）",
     "發之符見拒：請核伺服器是否信此認證平臺（jwt_external_issuers）"},
    {"jwtDowngraded", "This server does not support JWT auth. Automatically fell back to legacy login (UID + PASSWORD)",
     "该服务器不支持 JWT 认证，已自动降级为兼容登录（UID + PASSWORD）",
     "此伺服器不支援 JWT 認證，已自動降級為相容登入（UID + PASSWORD）"},
};

// The returned strings must match the first column of kTexts letter for letter; nothing ties the
// two together at compile time. A new error code needs a case here and a row there.
const char *keyOf(SignInError error)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a forgotten one. At run time such a value leaves the switch and reads as "server".
    switch (error) {
    case SignInError::emptyFields: return "emptyFields";
    case SignInError::userNotFound: return "userNotFound";
    case SignInError::credentials: return "credentials";
    case SignInError::sessionLimit: return "sessionLimit";
    case SignInError::pendingActivation: return "pendingActivation";
    case SignInError::banned: return "banned";
    case SignInError::duplicateSession: return "duplicateSession";
    case SignInError::serverKeyRejected: return "serverKeyRejected";
    case SignInError::network: return "network";
    case SignInError::externalNotLinked: return "externalNotLinked";
    case SignInError::externalTokenInvalid: return "externalTokenInvalid";
    // The user said "Disconnect from Server": the screen says nothing, this is only a fallback.
    case SignInError::keyDeclined:
    case SignInError::server: break;
    }
    return "server";
}

} // namespace

QString signInErrorText(SignInError error, const QString &language)
{
    return lookupText(kTexts, QString::fromLatin1(keyOf(error)), language);
}

QString externalSignInErrorText(SignInError error, const QString &language)
{
    // The external sign-in names no server fault of its own: anything unnamed is a network error.
    switch (error) {
    // These codes keep their own sentence: banned still reads "This account has been banned". A
    // code outside the list, such as credentials or serverKeyRejected, comes out as "Network
    // error, please try again". A code the external sign-in should name must therefore be added
    // here as well as in keyOf.
    case SignInError::externalNotLinked:
    case SignInError::externalTokenInvalid:
    case SignInError::banned:
    case SignInError::pendingActivation:
    case SignInError::sessionLimit:
    case SignInError::duplicateSession: return signInErrorText(error, language);
    default: return signInErrorText(SignInError::network, language);
    }
}

QString jwtDowngradedText(const QString &language)
{
    // This is a notice and not an error, so the key is spelled out here and has to follow the
    // table row if that is renamed.
    return lookupText(kTexts, QStringLiteral("jwtDowngraded"), language);
}

} // namespace pm
