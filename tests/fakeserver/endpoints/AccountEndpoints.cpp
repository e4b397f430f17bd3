// SPDX-License-Identifier: GPL-3.0-or-later
// Account lookups: GET /auth/uid/<uid>, GET /auth/uids?uids=a,b,c, and inside the envelope
// /auth/query_self and /auth/validate.
#include "FakeServer.h"

namespace {

using namespace pm::fake;

Json profileJson(FakeState &state, const Account &account)
{
    Json p = Json::object();
    p["uid"] = account.uid;
    p["username"] = account.username.toStdString();
    p["email"] = account.email.toStdString();
    p["stat"] = account.banned ? std::string("banned") : account.role.toStdString();
    p["create_time"] = "2026-01-01 00:00:00";
    p["personal_sign"] = "";
    p["introduction"] = "";
    p["public_email"] = false;
    p["show_read_status"] = true;
    p["show_online_status"] = true;
    // Members a test set for this account ("profile_fields": {uid: {member: value}}) win.
    const Json &extra = state.table(QStringLiteral("profile_fields"));
    if (extra.is_object() && extra.contains(std::to_string(account.uid)))
        p.update(extra.at(std::to_string(account.uid)));
    return p;
}

const Account *accountByText(const FakeState &state, const QString &text)
{
    bool ok = false;
    const qint64 uid = text.toLongLong(&ok, 10);
    return ok ? state.account(uid) : nullptr;
}

} // namespace

PM_FAKE_ENDPOINTS(accounts)
{
    // An unknown or malformed uid answers the empty object, as the server does.
    server.prefixRoute("GET", QStringLiteral("/auth/uid/"), [](FakeServer &s, const Request &r) {
        const Account *a = accountByText(s.state(), r.path.mid(QStringLiteral("/auth/uid/").size()));
        return Response::json(a ? profileJson(s.state(), *a) : Json::object());
    });

    server.route("GET", QStringLiteral("/auth/uids"), [](FakeServer &s, const Request &r) {
        Json reply = Json::object();
        const QString list = r.query.queryItemValue(QStringLiteral("uids"), QUrl::FullyDecoded);
        for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (const Account *a = accountByText(s.state(), item.trimmed()))
                reply[std::to_string(a->uid)] = profileJson(s.state(), *a);
        }
        return Response::json(reply);
    });

    server.secretRoute(QStringLiteral("/auth/query_self"), [](const SecretCall &call) {
        const Caller caller = call.server.authenticate(call.inner);
        if (!caller.account)
            return *caller.refusal;
        return SecretReply::json(profileJson(call.server.state(), *caller.account));
    });

    // Only the token is judged here; an expired or unknown one is simply not valid.
    server.secretRoute(QStringLiteral("/auth/validate"), [](const SecretCall &call) {
        const auto token = call.inner.find("token");
        bool valid = false;
        if (token != call.inner.end() && token->is_string())
            valid = call.server.state().tokenState(QString::fromStdString(token->get<std::string>()))
                == FakeState::TokenState::Valid;
        Json reply = Json::object();
        reply["valid"] = valid;
        return SecretReply::json(reply);
    });
}
