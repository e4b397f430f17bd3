// SPDX-License-Identifier: GPL-3.0-or-later
// The authentication platform: GET /.well-known/auth-config, the authorize page (bridge mode:
// a page that hands the ticket to the host's "pellmarAuthDone"; loopback mode: a redirect to
// the client's receiver), a provider's start page, and POST /ticket, which trades a one-time
// ticket (checked against its PKCE S256 challenge) for an external token. A test points the
// server's /info "external_auth_url" at this server to make it its own platform.
//
// Table "authplatform": "uid" (who signs in; the first account when absent), and knobs for
// the redirect: "callback_state" (sent instead of the request's state), "callback_ticket"
// (sent instead of a fresh ticket; "" sends an empty one), "bridge_script" ("auto" calls the
// handler on load, "junk_first" calls it with unusable
// arguments before the real one, "iframe" lets a frame of another origin try it before the page
// itself hands "main-" and the ticket back, "custom_scheme" leaves for a non-web address, "none"
// only shows the ticket). The page sets the cookie platform_session.
// Table "external_tokens": token -> uid, read by /auth/external/login.
#include "FakeServer.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUrl>

namespace {

using namespace pm::fake;

Json &objectTable(FakeServer &s, const QString &name)
{
    Json &t = s.state().table(name);
    if (!t.is_object())
        t = Json::object();
    return t;
}

Json &platform(FakeServer &s) { return objectTable(s, QStringLiteral("authplatform")); }

std::string text(const Json &table, const char *key, const std::string &fallback = {})
{
    const auto it = table.find(key);
    return it != table.end() && it->is_string() ? it->get<std::string>() : fallback;
}

qint64 signedInUid(FakeServer &s)
{
    const Json &p = platform(s);
    if (const auto it = p.find("uid"); it != p.end() && it->is_number_integer())
        return it->get<qint64>();
    return 10001; // the first account
}

/// A verifier as RFC 7636 allows it: 43 to 128 characters of the unreserved set.
bool isVerifier(const QString &v)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
    return shape.match(v).hasMatch();
}

QString s256(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString issueTicket(FakeServer &s, const QString &challenge)
{
    Json &p = platform(s);
    const int n = p.value("tickets_issued", 0) + 1;
    p["tickets_issued"] = n;
    const QString ticket = QStringLiteral("tk-") + QString::number(n) + QStringLiteral("-")
        + QString::fromLatin1(QByteArray::number(qHash(challenge) ^ uint(n), 16));
    Json entry = Json::object();
    entry["uid"] = signedInUid(s);
    entry["challenge"] = challenge.toStdString();
    entry["used"] = false;
    p["tickets"][ticket.toStdString()] = entry;
    return ticket;
}

QByteArray htmlEscape(const QString &t) { return t.toHtmlEscaped().toUtf8(); }

Response bridgePage(FakeServer &s, const QString &ticket, const QString &state)
{
    const std::string script = text(platform(s), "bridge_script", "auto");
    Json message = Json::object();
    message["ticket"] = ticket.toStdString();
    if (!state.isEmpty())
        message["state"] = state.toStdString();
    QByteArray body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Pellmar Auth</title></head><body>"
                      "<p>Your one-time ticket:</p><p id=\"ticket\">"
        + htmlEscape(ticket) + "</p>";
    const QByteArray call = "var m = " + QByteArray::fromStdString(message.dump()) + ";";
    const QByteArray go =
        "function go(t){ if (window.pellmarAuthDone) t(); else setTimeout(function(){ go(t); }, 20); }";
    if (script == "auto") {
        body += "<script>" + call + go + "go(function(){ window.pellmarAuthDone(m); });</script>";
    } else if (script == "junk_first") {
        body += "<script>" + call + go
            + "go(function(){ window.pellmarAuthDone('text'); window.pellmarAuthDone({ticket: ''});"
              " window.pellmarAuthDone(42); window.pellmarAuthDone(null); window.pellmarAuthDone({ticket: 7});"
              " window.pellmarAuthDone(m); });</script>";
    } else if (script == "iframe") {
        // The same server under another host name is another origin.
        const QString other = s.httpUrl(QStringLiteral("localhost")) + QStringLiteral("/authorize/frame?ticket=")
            + QString::fromLatin1(QUrl::toPercentEncoding(ticket)) + QStringLiteral("&state=")
            + QString::fromLatin1(QUrl::toPercentEncoding(state));
        body += "<iframe id=\"frame\" src=\"" + htmlEscape(other) + "\"></iframe><script>" + call + go
            + "document.getElementById('frame').onload = function(){ setTimeout(function(){ go(function(){"
              " window.pellmarAuthDone({ticket: 'main-' + m.ticket, state: m.state}); }); }, 300); };</script>";
    } else if (script == "custom_scheme") {
        body += "<script>setTimeout(function(){ location.href = 'pellmar-test://open?x=1'; }, 50);</script>";
    }
    body += "</body></html>";
    Response r = Response::text(body);
    r.contentType = "text/html; charset=utf-8";
    r.extraHeaders.append({QByteArray("Set-Cookie"), QByteArray("platform_session=signed-in; Path=/")});
    return r;
}

} // namespace

PM_FAKE_ENDPOINTS(authplatform)
{
    server.route("GET", QStringLiteral("/.well-known/auth-config"), [](FakeServer &s, const Request &) {
        const std::string base = s.httpUrl().toStdString();
        Json method = Json::object();
        method["id"] = "password";
        method["kind"] = "password";
        method["display_name"] = "Pellmar Auth";
        Json github = Json::object();
        github["id"] = "github";
        github["kind"] = "oauth";
        github["display_name"] = "GitHub";
        github["allowed_hosts"] = Json::array({"github.com"});
        Json doc = Json::object();
        doc["issuer"] = base;
        doc["authorization_endpoint"] = base + "/authorize";
        doc["ticket_endpoint"] = base + "/ticket";
        doc["response_modes"] = Json::array({"bridge", "loopback"});
        doc["methods"] = Json::array({method, github});
        if (const auto it = platform(s).find("config_override"); it != platform(s).end() && it->is_object())
            for (const auto &[k, v] : it->items())
                doc[k] = v;
        return Response::json(doc);
    });

    // The platform's sign-in is taken as done: the page goes straight to its hand-back.
    server.route("GET", QStringLiteral("/authorize"), [](FakeServer &s, const Request &r) {
        const auto q = [&](const char *key) { return r.query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
        if (q("client_id") != QLatin1String("pellmar"))
            return Response::text("unknown client", 400);
        const QString state = q("state");
        if (q("response_mode") == QLatin1String("loopback")) {
            const QUrl redirect(q("redirect"));
            if (redirect.scheme() != QLatin1String("http") || redirect.host() != QLatin1String("127.0.0.1")
                || redirect.path() != QLatin1String("/auth/callback"))
                return Response::text("redirect not allowed", 400);
            if (q("code_challenge_method") != QLatin1String("S256") || q("code_challenge").size() != 43)
                return Response::text("S256 code challenge required", 400);
            const Json &p = platform(s);
            const QString ticket = p.contains("callback_ticket") ? QString::fromStdString(text(p, "callback_ticket"))
                                                                 : issueTicket(s, q("code_challenge"));
            const QString sentState = p.contains("callback_state") ? QString::fromStdString(text(p, "callback_state"))
                                                                   : state;
            QUrl target = redirect;
            target.setQuery(QStringLiteral("ticket=") + QString::fromLatin1(QUrl::toPercentEncoding(ticket))
                            + QStringLiteral("&state=") + QString::fromLatin1(QUrl::toPercentEncoding(sentState)));
            Response moved = Response::text("", 302);
            moved.extraHeaders.append({"Location", target.toEncoded()});
            return moved;
        }
        return bridgePage(s, issueTicket(s, {}), state);
    });

    // A frame of another origin that tries to hand a ticket to the page holding it.
    server.route("GET", QStringLiteral("/authorize/frame"), [](FakeServer &, const Request &r) {
        Json message = Json::object();
        message["ticket"] = r.query.queryItemValue(QStringLiteral("ticket"), QUrl::FullyDecoded).toStdString();
        message["state"] = r.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).toStdString();
        const QByteArray m = QByteArray::fromStdString(message.dump());
        Response page = Response::text("<!DOCTYPE html><html><body><p id=\"framed\">framed</p><script>"
                                       "try { parent.pellmarAuthDone("
                                       + m
                                       + "); } catch (e) {}"
                                         "try { parent.postMessage({pellmarHostCall: 'pellmarAuthDone', arg: "
                                       + m
                                       + "}, '*'); } catch (e) {}"
                                         "try { window.pellmarAuthDone && window.pellmarAuthDone("
                                       + m
                                       + "); } catch (e) {}"
                                         "document.title = 'tried';</script></body></html>");
        page.contentType = "text/html; charset=utf-8";
        return page;
    });

    // A provider's start page: straight on to the authorize request it was given.
    server.prefixRoute("GET", QStringLiteral("/api/auth/oauth/"), [](FakeServer &s, const Request &r) {
        const QString redirect = r.query.queryItemValue(QStringLiteral("redirect"), QUrl::FullyDecoded);
        if (!redirect.startsWith(QLatin1Char('/')))
            return Response::text("bad redirect", 400);
        Response moved = Response::text("", 302);
        moved.extraHeaders.append({"Location", (s.httpUrl() + redirect).toUtf8()});
        return moved;
    });

    server.route("POST", QStringLiteral("/ticket"), [](FakeServer &s, const Request &r) {
        const Json body = Json::parse(r.body.toStdString(), nullptr, false);
        if (!body.is_object() || !body.contains("ticket") || !body["ticket"].is_string())
            return Response::json({{"error", "invalid_request"}}, 400);
        if (body.value("client_id", std::string()) != "pellmar")
            return Response::json({{"error", "invalid_client"}}, 400);
        Json &tickets = platform(s)["tickets"];
        const std::string ticket = body["ticket"].get<std::string>();
        if (!tickets.is_object() || !tickets.contains(ticket))
            return Response::json({{"error", "invalid_ticket"}}, 400);
        Json &entry = tickets[ticket];
        if (entry["used"].get<bool>())
            return Response::json({{"error", "ticket_used"}}, 400);
        entry["used"] = true; // single use, also when the verifier below is wrong
        const QString challenge = QString::fromStdString(entry["challenge"].get<std::string>());
        if (!challenge.isEmpty()) {
            const auto v = body.find("code_verifier");
            if (v == body.end() || !v->is_string())
                return Response::json({{"error", "verifier_required"}}, 400);
            const QString verifier = QString::fromStdString(v->get<std::string>());
            if (!isVerifier(verifier) || s256(verifier) != challenge)
                return Response::json({{"error", "invalid_grant"}}, 400);
        }
        Json &external = objectTable(s, QStringLiteral("external_tokens"));
        const std::string token = "ext-" + ticket;
        external[token] = entry["uid"];
        return Response::json({{"external_token", token}});
    });
}
