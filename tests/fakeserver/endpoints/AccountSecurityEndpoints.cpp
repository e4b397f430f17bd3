// SPDX-License-Identifier: GPL-3.0-or-later
// Where an account is signed in and its password: /auth/sessions/*, /auth/devices/*,
// /auth/forgot_password, /auth/reset_password and /auth/change_pwd.
//
// The lists live in two tables keyed by the uid's text: "sessions" (session objects as the
// server sends them; members "token" and "refresh_token" tie one to real tokens and are never
// sent) and "devices". A token sign-in adds to both (AuthEndpoints). An administrator may name another user with
// "target_uid"; anyone else is refused.
#include "FakeServer.h"

#include <QRandomGenerator>

namespace {

using namespace pm::fake;

// A member that is missing or is not a string gives nullopt, so callers treat a wrong type like an
// absent member. An empty string still counts as a value.
std::optional<std::string> text(const Json &in, const char *key)
{
    const auto it = in.find(key);
    return it != in.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
}

// Look at refusal before anything else: when it is set, uid is 0 or still the caller's own.
// callerToken belongs to the caller even when uid names another account.
struct Subject {
    qint64 uid = 0;
    std::string callerToken;
    std::optional<SecretReply> refusal;
};

// Who the request acts for: the caller, or an administrator's target.
Subject subjectOf(const SecretCall &call)
{
    Subject s;
    const Caller caller = call.server.authenticate(call.inner);
    if (!caller.account) {
        s.refusal = caller.refusal;
        return s;
    }
    s.uid = caller.account->uid;
    s.callerToken = text(call.inner, "token").value_or(std::string());
    const auto target = call.inner.find("target_uid");
    // A null target_uid counts as absent. Otherwise its mere presence needs an admin or root
    // caller, so a plain user naming their own uid is refused too, and so is an administrator who
    // sends a non-integer.
    if (target != call.inner.end() && !target->is_null()) {
        const bool admin = caller.account->role == QLatin1String("admin")
            || caller.account->role == QLatin1String("root");
        if (!admin || !target->is_number_integer()) {
            s.refusal = SecretReply::error(QStringLiteral("PERMISSION_DENIED"), QStringLiteral("administrators only"));
            return s;
        }
        s.uid = target->get<qint64>();
    }
    return s;
}

// The result refers into the state, so assigning to it changes what is stored. A missing or
// wrongly typed table or entry is replaced by an empty one; merely listing uid 7 leaves "7": []
// behind.
Json &listOf(FakeServer &server, const char *table, qint64 uid)
{
    Json &t = server.state().table(QString::fromLatin1(table));
    if (!t.is_object())
        t = Json::object();
    Json &list = t[std::to_string(uid)];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// A non-empty session_id wins, then jti, then the empty string: {"session_id": "", "jti": "x"}
// gives "x". Revoking and renaming both compare through this, so a session that has just a jti can
// be addressed by it.
std::string idOf(const Json &session)
{
    if (const auto id = text(session, "session_id"); id && !id->empty())
        return *id;
    return text(session, "jti").value_or(std::string());
}

// A request that matched nothing is answered with success false, not with an error reply.
SecretReply success(bool ok)
{
    Json reply = Json::object();
    reply["success"] = ok;
    return SecretReply::json(reply);
}

// Drops the sessions the predicate picks, signing their tokens out.
int dropSessions(FakeServer &server, qint64 uid, const std::function<bool(const Json &)> &pick)
{
    Json &sessions = listOf(server, "sessions", uid);
    Json kept = Json::array();
    int dropped = 0;
    // The survivors are gathered in a second array and stored after the loop, because erasing from
    // the list while walking it would upset the iteration.
    for (const Json &s : sessions) {
        if (!pick(s)) {
            kept.push_back(s);
            continue;
        }
        ++dropped;
        // A session without a token is dropped and counted all the same; there is just nothing to
        // sign out.
        if (const auto token = text(s, "token"))
            server.state().revokeToken(QString::fromStdString(*token));
    }
    sessions = std::move(kept);
    return dropped;
}

} // namespace

PM_FAKE_ENDPOINTS(account_security)
{
    server.secretRoute(QStringLiteral("/auth/sessions/list"), [](const SecretCall &call) {
        const Subject who = subjectOf(call);
        if (who.refusal)
            return *who.refusal;
        Json sessions = Json::array();
        // The loop variable is a copy on purpose: the erasing below touches the reply alone, while
        // the stored session keeps the token that dropSessions needs later.
        for (Json s : listOf(call.server, "sessions", who.uid)) {
            const auto token = text(s, "token");
            if (token) {
                // callerToken stays the administrator's when target_uid names somebody else, so
                // the mark means the session this request came from, not the target's latest one.
                // Sessions without a token get no mark here.
                s["is_current"] = !who.callerToken.empty() && *token == who.callerToken;
                s.erase("token");
            }
            s.erase("refresh_token");
            sessions.push_back(std::move(s));
        }
        Json reply = Json::object();
        reply["sessions"] = std::move(sessions);
        const Json &limit = call.server.state().table(QStringLiteral("session_limit"));
        // Without an integer in the "session_limit" table the reply says 0.
        reply["max_per_user"] = limit.is_number_integer() ? limit : Json(0);
        return SecretReply::json(reply);
    });

    server.secretRoute(QStringLiteral("/auth/devices/list"), [](const SecretCall &call) {
        const Subject who = subjectOf(call);
        if (who.refusal)
            return *who.refusal;
        Json reply = Json::object();
        reply["devices"] = listOf(call.server, "devices", who.uid);
        return SecretReply::json(reply);
    });

    server.secretRoute(QStringLiteral("/auth/sessions/revoke"), [](const SecretCall &call) {
        const Subject who = subjectOf(call);
        if (who.refusal)
            return *who.refusal;
        const auto id = text(call.inner, "session_id");
        // A missing session_id skips the search, leaving the count at 0 and so success false.
        const int n = id ? dropSessions(call.server, who.uid, [&](const Json &s) { return idOf(s) == *id; }) : 0;
        return success(n > 0);
    });

    server.secretRoute(QStringLiteral("/auth/devices/revoke"), [](const SecretCall &call) {
        const Subject who = subjectOf(call);
        if (who.refusal)
            return *who.refusal;
        const auto id = text(call.inner, "device_id");
        if (!id)
            return success(false);
        Json &devices = listOf(call.server, "devices", who.uid);
        Json kept = Json::array();
        for (const Json &d : devices) {
            if (text(d, "device_id") != id)
                kept.push_back(d);
        }
        // Compared before the move below, while devices still holds the old list; afterwards both
        // sizes would no longer tell whether anything was removed.
        const bool found = kept.size() != devices.size();
        devices = std::move(kept);
        // Sessions tied to the device go with it and their tokens are signed out. The answer still
        // depends on the device list alone.
        dropSessions(call.server, who.uid, [&](const Json &s) { return text(s, "device_id") == id; });
        return success(found);
    });

    server.secretRoute(QStringLiteral("/auth/sessions/revoke_all"), [](const SecretCall &call) {
        const Subject who = subjectOf(call);
        if (who.refusal)
            return *who.refusal;
        // Spares the session that made the request, so the caller stays signed in. A session
        // without a token cannot be recognised as that one and is dropped.
        dropSessions(call.server, who.uid, [&](const Json &s) {
            const auto token = text(s, "token");
            return !(token && *token == who.callerToken);
        });
        return success(true);
    });

    // Builds the handler for both label routes. The table and key are captured as bare pointers,
    // which holds because string literals live as long as the program; do not pass temporary
    // strings here.
    const auto rename = [](const char *table, const char *key) {
        return [table, key](const SecretCall &call) {
            const Subject who = subjectOf(call);
            if (who.refusal)
                return *who.refusal;
            const auto id = text(call.inner, key);
            const auto label = text(call.inner, "label");
            if (!id || !label)
                return success(false);
            bool found = false;
            for (Json &entry : listOf(call.server, table, who.uid)) {
                // Sessions are matched through idOf for its jti fallback, devices by their own
                // key. The loop does not stop at a match, so entries sharing an id all get the
                // label.
                const std::string entryId = std::string(table) == "sessions" ? idOf(entry)
                                                                             : text(entry, key).value_or("");
                if (entryId == *id) {
                    entry["label"] = *label;
                    found = true;
                }
            }
            return success(found);
        };
    };
    server.secretRoute(QStringLiteral("/auth/devices/update_label"), rename("devices", "device_id"));
    server.secretRoute(QStringLiteral("/auth/sessions/rename"), rename("sessions", "session_id"));

    // The code goes to the table "reset_codes" by e-mail address, where tests read it.
    server.secretRoute(QStringLiteral("/auth/forgot_password"), [](const SecretCall &call) {
        const auto email = text(call.inner, "email");
        const Account *a = email ? call.server.state().accountByEmail(QString::fromStdString(*email)) : nullptr;
        if (!a)
            return SecretReply::error(QStringLiteral("USER_NOT_FOUND"));
        Json &codes = call.server.state().table(QStringLiteral("reset_codes"));
        if (!codes.is_object())
            codes = Json::object();
        // The upper bound is exclusive, giving 100000 to 999999, so the code has six digits. It is
        // stored as an integer, the type reset_password insists on, and a second request for the
        // same address replaces the first code.
        codes[*email] = QRandomGenerator::global()->bounded(100000, 1000000);
        return SecretReply::plain("True");
    });

    server.secretRoute(QStringLiteral("/auth/reset_password"), [](const SecretCall &call) {
        const auto email = text(call.inner, "email");
        const auto code = call.inner.find("activate_code");
        const auto password = text(call.inner, "new_pwd");
        Json &codes = call.server.state().table(QStringLiteral("reset_codes"));
        const Account *a = email ? call.server.state().accountByEmail(QString::fromStdString(*email)) : nullptr;
        // The order matters: a is set only when email is, so *email is not read before that is
        // known. All these failures share one answer, and a wrong code leaves the stored one in
        // place.
        if (!a || !password || code == call.inner.end() || !code->is_number_integer() || !codes.is_object()
            || !codes.contains(*email) || codes[*email] != *code)
            return SecretReply::error(QStringLiteral("CODE_INVALID"));
        // Erased on success, so a code works once.
        codes.erase(*email);
        call.server.state().setPassword(a->uid, QString::fromStdString(*password));
        return SecretReply::plain("True");
    });

    server.secretRoute(QStringLiteral("/auth/change_pwd"), [](const SecretCall &call) {
        // Authenticates directly instead of through subjectOf, so target_uid has no effect here:
        // the password changed is the caller's own.
        const Caller caller = call.server.authenticate(call.inner);
        if (!caller.account)
            return *caller.refusal;
        const auto password = text(call.inner, "new_pwd");
        if (!password)
            return SecretReply::error(QStringLiteral("INVALID_PARAMS"));
        call.server.state().setPassword(caller.account->uid, QString::fromStdString(*password));
        return SecretReply::plain("True");
    });
}
