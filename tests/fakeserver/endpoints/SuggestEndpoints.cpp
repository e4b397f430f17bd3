// SPDX-License-Identifier: GPL-3.0-or-later
// Plain GET: the three search engines' suggestion services, each in its own reply shape.
// A test puts a scripted reply under the query text in the table "suggest_replies":
// {"status": 200, "body": "...", "contentType": "...", "delayMs": 0, "hang": false}.
#include "FakeServer.h"

namespace {

using pm::fake::Json;

const QString kTable = QStringLiteral("suggest_replies");

/// The query as typed: the engines' clients write a space as "+".
QString queryOf(const pm::fake::Request &request, const QString &key)
{
    QString raw = request.query.queryItemValue(key, QUrl::FullyEncoded);
    raw.replace(QLatin1Char('+'), QStringLiteral("%20"));
    return QUrl::fromPercentEncoding(raw.toUtf8());
}

pm::fake::Response scripted(pm::fake::FakeServer &server, const QString &query, pm::fake::Response standard)
{
    const Json &table = server.state().table(kTable);
    const std::string key = query.toStdString();
    if (!table.is_object() || !table.contains(key))
        return standard;
    const Json &script = table.at(key);
    pm::fake::Response r;
    r.status = script.value("status", 200);
    r.body = QByteArray::fromStdString(script.value("body", std::string()));
    r.contentType = QByteArray::fromStdString(script.value("contentType", std::string("application/json")));
    r.delayMs = script.value("delayMs", 0);
    r.hang = script.value("hang", false);
    return r;
}

} // namespace

PM_FAKE_ENDPOINTS(suggest)
{
    using namespace pm::fake;
    // Bing: ["query", ["completion", ...]]
    server.route("GET", QStringLiteral("/osjson.aspx"), [](FakeServer &s, const Request &request) {
        const QString q = queryOf(request, QStringLiteral("query"));
        Json reply = Json::array(
            {q.toStdString(), Json::array({(q + " one").toStdString(), (q + " two").toStdString()})});
        return scripted(s, q, Response::json(reply));
    });
    // DuckDuckGo: [{"phrase": "completion"}, ...]
    server.route("GET", QStringLiteral("/ac/"), [](FakeServer &s, const Request &request) {
        const QString q = queryOf(request, QStringLiteral("q"));
        Json reply = Json::array(
            {Json{{"phrase", (q + " one").toStdString()}}, Json{{"phrase", (q + " two").toStdString()}}});
        return scripted(s, q, Response::json(reply));
    });
    // Baidu: a script call around {"q": "query", "s": ["completion", ...]}, in the site's own charset.
    server.route("GET", QStringLiteral("/su"), [](FakeServer &s, const Request &request) {
        const QString q = queryOf(request, QStringLiteral("wd"));
        Json payload = Json{{"q", q.toStdString()},
                            {"p", false},
                            {"s", Json::array({(q + " one").toStdString(), (q + " two").toStdString()})}};
        Response r;
        r.contentType = "text/javascript; charset=utf-8";
        r.body = "window.baidu.sug(" + QByteArray::fromStdString(payload.dump()) + ")\n";
        return scripted(s, q, r);
    });
}
