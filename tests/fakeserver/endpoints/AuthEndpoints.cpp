// SPDX-License-Identifier: GPL-3.0-or-later
// Credential exchange: /auth/login, /auth/refresh, /auth/logout, /auth/external/login (all
// inside the envelope); registration: /auth/register and /auth/activate (envelope), GET
// /auth/captcha (an image challenge) and GET /auth/captcha/page (the web captcha page, which
// hands its token to the host's "captchaDone").
//
// Tables: "externallogin" {"error": a refusal code every external login gets}; "external_tokens"
// (filled by the platform's ticket endpoint); "captcha" {"stamps": stamp -> code, "tokens": the
// web tokens handed out, "reply": raw {"status", "body"} for GET /auth/captcha, "page": "auto",
// "twice", "empty" (unusable calls first) or "none" for the page}; "activation" {uid: code}.
// A token sign-in leaves its session and device in the tables of AccountSecurityEndpoints
// ("sessions", "devices"), as the real server lists where an account is signed in; a refresh
// moves the session to the new token and a sign-out ends it.
#include "FakeServer.h"

#include <QDateTime>
#include <QUrl>

namespace {

using namespace pm::fake;

// The common reply of login, refresh and external login. Each call builds a new object, so
// external login can drop a member from its own copy.
Json grantJson(const TokenGrant &grant)
{
    Json reply = Json::object();
    reply["token"] = grant.token.toStdString();
    reply["expires_at"] = grant.expiresAt;
    reply["refresh_token"] = grant.refreshToken.toStdString();
    reply["refresh_expires_in"] = grant.refreshExpiresIn;
    return reply;
}

// A 1×1 PNG: the challenge's picture (its code is in the table, not in the pixels).
constexpr const char *kCaptchaPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

// Empty when the member is missing or isn't a string. An empty optional never equals a string, so
// the searches below can compare the result directly and pass over rows that lack the member.
std::optional<std::string> textField(const Json &in, const char *key)
{
    const auto it = in.find(key);
    if (it == in.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// Whatever isn't an object yet is replaced by an empty one, so a caller may index the result at
// once. The reference leads into the server's state, and writes through it persist.
Json &objectTable(FakeServer &s, const QString &name)
{
    Json &t = s.state().table(name);
    if (!t.is_object())
        t = Json::object();
    return t;
}

Json &captcha(FakeServer &s) { return objectTable(s, QStringLiteral("captcha")); }

/// Whether the registration carries a captcha answer this server accepts (each is used up).
bool captchaPasses(FakeServer &s, const Json &in)
{
    const Json &info = s.info();
    // With the captcha switched off, the registration passes without its captcha members being
    // looked at.
    if (!info.value("captcha", false))
        return true;
    Json &c = captcha(s);
    // "image", also the default, checks a stamp and its code. Any other provider name takes the
    // web token branch below.
    if (info.value("captcha_provider", std::string("image")) == "image") {
        const auto stamp = textField(in, "captcha_stamp");
        const auto code = textField(in, "captcha_code");
        if (!stamp || !code || !c["stamps"].contains(*stamp))
            return false;
        // The stamp is erased whether or not the code matched. A wrong answer to stamp 1001
        // therefore uses it up, and the right code sent afterwards fails too; a new challenge has
        // to be fetched.
        const bool ok = c["stamps"][*stamp] == *code;
        c["stamps"].erase(*stamp);
        return ok;
    }
    const auto token = textField(in, "captcha_token");
    if (!token || !c["tokens"].is_object() || !c["tokens"].contains(*token))
        return false;
    // A token works once: a second registration with the same one no longer finds it.
    c["tokens"].erase(*token);
    return true;
}

// The accounts' lists are kept under the uid as decimal text, as JSON object keys are strings. A
// missing list is created, so even a mere search leaves an empty one behind.
Json &userList(FakeServer &s, const char *table, qint64 uid)
{
    Json &t = objectTable(s, QString::fromLatin1(table));
    Json &list = t[std::to_string(uid)];
    if (!list.is_array())
        list = Json::array();
    return list;
}

/// The session and the device a token sign-in names (its "device_id", "device_name", "platform").
void recordSignIn(FakeServer &s, qint64 uid, const Json &in, const TokenGrant &grant)
{
    const std::string deviceId = textField(in, "device_id").value_or(std::string());
    const std::string deviceName = textField(in, "device_name").value_or(std::string());
    const auto platform = in.find("platform");
    // A platform that is missing or isn't an integer is stored as 0.
    const Json platformCode = platform != in.end() && platform->is_number_integer() ? *platform : Json(0);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    Json &counter = s.state().table(QStringLiteral("next_session"));
    // The counter is shared by all accounts, so session ids don't repeat between them: the first
    // sign-in gets "s-1", the next one "s-2", whoever makes it.
    const qint64 n = (counter.is_number_integer() ? counter.get<qint64>() : 0) + 1;
    counter = n;
    userList(s, "sessions", uid)
        .push_back({{"session_id", "s-" + std::to_string(n)},
                    {"token", grant.token.toStdString()},
                    {"refresh_token", grant.refreshToken.toStdString()},
                    {"device_id", deviceId},
                    {"device_name", deviceName},
                    {"platform", platformCode},
                    {"issued_at", now},
                    {"last_seen_at", now}});
    // Without a device id the session is still listed, but there is nothing to recognise a device
    // by, so no device is added.
    if (deviceId.empty())
        return;
    Json &devices = userList(s, "devices", uid);
    // A known device only has its last_seen_at renewed and keeps the name and platform of its
    // first sign-in, so repeated sign-ins don't add duplicates.
    for (Json &d : devices)
        if (textField(d, "device_id") == deviceId) {
            d["last_seen_at"] = now;
            return;
        }
    devices.push_back(
        {{"device_id", deviceId}, {"device_name", deviceName}, {"platform", platformCode}, {"last_seen_at", now}});
}

/// The session a refresh token belongs to, or null.
Json *sessionOfRefresh(FakeServer &s, qint64 uid, const std::string &refreshToken)
{
    // The returned pointer leads into the stored list, so the caller changes the session in place.
    // It must be used before sessions are added to or removed from that list.
    for (Json &session : userList(s, "sessions", uid))
        if (textField(session, "refresh_token") == refreshToken)
            return &session;
    return nullptr;
}

// Looks through every account's sessions, because a sign-out sends the token but no uid.
void endSessionOf(FakeServer &s, const std::string &token)
{
    Json &t = objectTable(s, QStringLiteral("sessions"));
    for (auto it = t.begin(); it != t.end(); ++it) {
        if (!it->is_array())
            continue;
        // The sessions to keep are gathered in a new list, which avoids erasing from the list
        // being walked. A session without a token string doesn't match and stays.
        Json kept = Json::array();
        for (const Json &session : *it)
            if (textField(session, "token") != token)
                kept.push_back(session);
        *it = std::move(kept);
    }
}

} // namespace

PM_FAKE_ENDPOINTS(auth)
{
    server.secretRoute(QStringLiteral("/auth/login"), [](const SecretCall &call) {
        const auto &in = call.inner;
        const auto uid = in.find("uid");
        const auto password = in.find("password");
        if (uid == in.end() || !uid->is_number_integer() || password == in.end() || !password->is_string())
            return SecretReply::error(QStringLiteral("AUTH_FAILED"), QStringLiteral("uid and password required"));
        const Account *account = call.server.state().account(uid->get<qint64>());
        // An unknown uid and a wrong password give the same answer. The ban and the pending
        // activation are checked later, so they are told only to a caller who has the password.
        if (!account || account->password != QString::fromStdString(password->get<std::string>()))
            return SecretReply::error(QStringLiteral("AUTH_INVALID_PASSWORD"), QStringLiteral("wrong uid or password"));
        if (account->banned)
            return SecretReply::error(QStringLiteral("account_banned"));
        // An account whose mailed code was not entered yet stays closed.
        if (objectTable(call.server, QStringLiteral("activation")).contains(std::to_string(account->uid)))
            return SecretReply::error(QStringLiteral("pending_activation"));
        const auto jwt = in.find("jwt");
        // Only the JSON value true asks for tokens; the number 1 or the string "true" doesn't. All
        // other logins get a plain "True" and leave no session behind.
        if (jwt != in.end() && *jwt == true) {
            const TokenGrant grant = call.server.state().issueToken(account->uid);
            recordSignIn(call.server, account->uid, in, grant);
            return SecretReply::json(grantJson(grant));
        }
        return SecretReply::plain("True");
    });

    server.secretRoute(QStringLiteral("/auth/refresh"), [](const SecretCall &call) {
        const auto it = call.inner.find("refresh_token");
        if (it == call.inner.end() || !it->is_string())
            return SecretReply::error(QStringLiteral("AUTH_FAILED"), QStringLiteral("refresh_token required"));
        // The old token is kept because the session is still filed under it when the new grant has
        // been issued.
        const std::string used = it->get<std::string>();
        const auto uid = call.server.state().refresh(QString::fromStdString(used));
        if (!uid)
            return SecretReply::error(QStringLiteral("AUTH_TOKEN_INVALID"), QStringLiteral("unknown refresh token"));
        const TokenGrant grant = call.server.state().issueToken(*uid);
        // The session is moved to the new tokens and keeps its id, device and issued_at. When no
        // session carries the old token, none is created, and the grant is returned all the same.
        if (Json *session = sessionOfRefresh(call.server, *uid, used)) {
            (*session)["token"] = grant.token.toStdString();
            (*session)["refresh_token"] = grant.refreshToken.toStdString();
            (*session)["last_seen_at"] = QDateTime::currentSecsSinceEpoch();
        }
        return SecretReply::json(grantJson(grant));
    });

    server.secretRoute(QStringLiteral("/auth/logout"), [](const SecretCall &call) {
        const auto it = call.inner.find("token");
        // Signing out answers "True" even without a token. With one, both steps are needed: the
        // first revokes the token itself, the second takes its session off the account's list.
        if (it != call.inner.end() && it->is_string()) {
            call.server.state().revokeToken(QString::fromStdString(it->get<std::string>()));
            endSessionOf(call.server, it->get<std::string>());
        }
        return SecretReply::plain("True");
    });

    server.secretRoute(QStringLiteral("/auth/external/login"), [](const SecretCall &call) {
        FakeServer &s = call.server;
        const Json &forced = objectTable(s, QStringLiteral("externallogin"));
        // A planned error comes before everything else, so even a valid external token is refused
        // while it is set. It isn't used up and lasts until the table is changed.
        if (const auto it = forced.find("error"); it != forced.end() && it->is_string())
            return SecretReply::error(QString::fromStdString(it->get<std::string>()));
        const auto token = textField(call.inner, "external_token");
        const Json &tokens = objectTable(s, QStringLiteral("external_tokens"));
        if (!token || !tokens.is_object() || !tokens.contains(*token))
            return SecretReply::error(QStringLiteral("EXTERNAL_TOKEN_INVALID"));
        // The table maps each external token to a uid. The entry isn't removed, so the same token
        // can sign in again.
        const Account *account = s.state().account(tokens[*token].get<qint64>());
        if (!account)
            return SecretReply::error(QStringLiteral("external_not_linked"));
        if (account->banned)
            return SecretReply::error(QStringLiteral("RESOURCE_USER_BANNED"));
        const TokenGrant grant = s.state().issueToken(account->uid);
        Json reply = grantJson(grant);
        // Lets a test receive a grant without this member, to see how the client copes with its
        // absence.
        if (forced.value("omit_refresh_expires_in", false))
            reply.erase("refresh_expires_in");
        return SecretReply::json(reply);
    });

    server.secretRoute(QStringLiteral("/auth/register"), [](const SecretCall &call) {
        FakeServer &s = call.server;
        const auto username = textField(call.inner, "username");
        const auto password = textField(call.inner, "password");
        if (!username || !password || username->empty())
            return SecretReply::error(QStringLiteral("INVALID_PARAMS"));
        // Checked before the name is looked up, so the captcha answer is used up even if the reply
        // is then USER_EXISTS or EMAIL_REQUIRED, and another try needs a new one.
        if (!captchaPasses(s, call.inner))
            return SecretReply::error(QStringLiteral("CAPTCHA_INVALID"));
        if (s.state().accountByName(QString::fromStdString(*username)))
            return SecretReply::error(QStringLiteral("USER_EXISTS"));
        // The flag that /auth/change_email_verify sets. When it is on, an email is required, and
        // the account can't log in through /auth/login until its code is entered.
        const bool activation = s.info().value("email_activate", false);
        if (activation && !textField(call.inner, "email"))
            return SecretReply::error(QStringLiteral("EMAIL_REQUIRED"));
        const qint64 uid = s.state().addAccount(QString::fromStdString(*username), QString::fromStdString(*password));
        // Stored as a number because /auth/activate takes an integer: the mailed text loses its
        // leading zero on the way and arrives as 12345.
        if (activation)
            objectTable(s, QStringLiteral("activation"))[std::to_string(uid)] = 12345; // mailed as "012345"
        return SecretReply::plain("True");
    });

    server.secretRoute(QStringLiteral("/auth/activate"), [](const SecretCall &call) {
        Json &codes = objectTable(call.server, QStringLiteral("activation"));
        const auto uid = call.inner.find("uid");
        const auto code = call.inner.find("activate_code");
        if (uid == call.inner.end() || !uid->is_number_integer() || code == call.inner.end()
            || !code->is_number_integer())
            return SecretReply::plain("False");
        const std::string key = std::to_string(uid->get<qint64>());
        // A wrong code leaves the entry in place, so the account stays closed and the caller can
        // try again.
        if (!codes.is_object() || !codes.contains(key) || codes[key] != code->get<qint64>())
            return SecretReply::plain("False");
        // Removing the entry is what opens the account, as login looks for it. A second activation
        // with the same code finds nothing and answers "False".
        codes.erase(key);
        return SecretReply::plain("True");
    });

    server.route("GET", QStringLiteral("/auth/captcha"), [](FakeServer &s, const Request &) {
        Json &c = captcha(s);
        // A planned raw reply is sent as it stands, status included, and lasts until it is
        // removed. No stamp is issued meanwhile.
        if (const auto it = c.find("reply"); it != c.end() && it->is_object()) {
            Response raw = Response::text(QByteArray::fromStdString(it->value("body", std::string())),
                                          it->value("status", 200));
            raw.contentType = "application/json";
            return raw;
        }
        // Numbering starts at 1, so the first challenge has the stamp 1001 and the code "code1",
        // the second 1002 and "code2". A test can work out the answer from the stamp.
        const int n = c.value("issued", 0) + 1;
        c["issued"] = n;
        const std::string stamp = std::to_string(1000 + n);
        c["stamps"][stamp] = "code" + std::to_string(n);
        Json reply = Json::object();
        reply["pic"] = kCaptchaPng;
        reply["stamp"] = 1000 + n; // a number: the client keeps its text form
        return Response::json(reply);
    });

    server.route("GET", QStringLiteral("/auth/captcha/page"), [](FakeServer &s, const Request &) {
        Json &c = captcha(s);
        const std::string mode = c.value("page", std::string("auto"));
        // Every page takes two numbers, whatever its mode: the first gets web-token-1 and
        // web-token-2 and stores 2, so the next one starts at 3. Both are registered as valid,
        // though the second is handed over only in the "twice" mode.
        const int n = c.value("tokens_issued", 0) + 1;
        c["tokens_issued"] = n + 1;
        const std::string first = "web-token-" + std::to_string(n);
        const std::string second = "web-token-" + std::to_string(n + 1);
        c["tokens"][first] = true;
        c["tokens"][second] = true;
        // The host may install captchaDone after the page has loaded, so go() tries again every 20
        // ms until the function exists.
        QByteArray script = "function call(t){ window.captchaDone(t); }"
                            "function go(){ if (!window.captchaDone) { setTimeout(go, 20); return; }";
        // A mode that matches no branch, such as "none", adds no call, and the page never delivers
        // a token. "empty" sends an empty string and null before the usable token.
        if (mode == "auto")
            script += "call('" + QByteArray::fromStdString(first) + "');";
        else if (mode == "twice")
            script += "call('" + QByteArray::fromStdString(first) + "'); call('" + QByteArray::fromStdString(second)
                + "');";
        else if (mode == "empty")
            script += "call(''); call(null); call('" + QByteArray::fromStdString(first) + "');";
        // Closes the body of go() and starts it, so this has to come after the mode's calls.
        script += "} go();";
        Response page = Response::text("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>captcha</title>"
                                       "</head><body><p>captcha</p><script>"
                                       + script + "</script></body></html>");
        page.contentType = "text/html; charset=utf-8";
        return page;
    });
}
