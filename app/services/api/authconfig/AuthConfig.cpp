// SPDX-License-Identifier: GPL-3.0-or-later
#include "AuthConfig.h"
#include "core/Json.h"
#include "core/UrlQuery.h"

namespace pm {

namespace {

// Parses the authentication platform's configuration document and builds the sign-in addresses
// from it. AuthConfig::fromJson checks the required endpoints and collects the enabled methods
// through AuthMethod::fromJson, with the small text helpers treating blank values as absent.
// buildStartUrl then calls buildAuthorizeUrl and nests the path and query of its result in the
// method's own start address. Refusals come back as nullopt; a wrongly typed enabled flag throws
// instead and ends the whole parse.
std::optional<QString> nonEmptyText(const Json &object, std::string_view key)
{
    auto s = json::string(object, key);
    if (!s || s->isEmpty())
        return std::nullopt;
    return s;
}

// Entries that aren't strings or are blank are skipped instead of failing the list: [" Bridge ",
// 5, ""] gives ["bridge"]. A missing member and one that is no array both give an empty list.
QStringList lowerTrimmedTexts(const Json &object, std::string_view key)
{
    QStringList out;
    const Json *list = json::member(object, key);
    if (!list || !list->is_array())
        return out;
    for (const Json &item : *list) {
        if (!item.is_string())
            continue;
        const QString s = json::toQt(item.get<std::string>()).trimmed().toLower();
        if (!s.isEmpty())
            out.append(s);
    }
    return out;
}

} // namespace

QString withoutTrailingSlashes(QString address)
{
    while (address.endsWith(u'/'))
        address.chop(1);
    return address;
}

std::optional<AuthMethod> AuthMethod::fromJson(const Json &object)
{
    const auto id = nonEmptyText(object, "id");
    // The kind must be present and not empty, but its value isn't kept.
    if (!id || !nonEmptyText(object, "kind"))
        return std::nullopt;
    AuthMethod m;
    m.id = *id;
    const auto name = json::string(object, "display_name");
    // A missing or blank display name falls back to the id, so the method has a label to show.
    m.displayName = name && !name->trimmed().isEmpty() ? name->trimmed() : *id;
    // An absent or null flag leaves the default of true. Other types throw, so that a value such
    // as "false" in quotes isn't mistaken for an enabled method.
    if (const Json *enabled = json::member(object, "enabled"); enabled && !enabled->is_null()) {
        if (!enabled->is_boolean())
            throw AuthConfigFormatError("auth method 'enabled' is not a boolean");
        m.enabled = enabled->get<bool>();
    }
    m.startUrl = nonEmptyText(object, "start_url");
    m.allowedHosts = lowerTrimmedTexts(object, "allowed_hosts");
    return m;
}

std::optional<AuthConfig> AuthConfig::fromJson(const Json &object)
{
    // The issuer only has to be a string; it is not stored. An empty endpoint text passes here and
    // is refused later by buildAuthorizeUrl.
    if (!json::string(object, "issuer"))
        return std::nullopt;
    const auto authorize = json::string(object, "authorization_endpoint");
    const auto ticket = json::string(object, "ticket_endpoint");
    if (!authorize || !ticket)
        return std::nullopt;
    AuthConfig c;
    c.authorizationEndpoint = *authorize;
    c.ticketEndpoint = *ticket;
    c.responseModes = lowerTrimmedTexts(object, "response_modes");
    if (c.responseModes.isEmpty())
        c.responseModes = {QStringLiteral("bridge")};
    if (const Json *methods = json::member(object, "methods"); methods && methods->is_array()) {
        for (const Json &entry : *methods) {
            if (!entry.is_object())
                continue;
            // An entry without id or kind is dropped alone, while AuthConfigFormatError leaves
            // this loop and discards the document.
            if (auto m = AuthMethod::fromJson(entry); m && m->enabled)
                c.methods.append(std::move(*m));
        }
    }
    return c;
}

// The pointer refers into the methods list, so it is valid only while this AuthConfig lives and
// the list stays unchanged. With duplicate ids the first one wins.
const AuthMethod *AuthConfig::methodById(const QString &id) const
{
    for (const AuthMethod &m : methods)
        if (m.id == id)
            return &m;
    return nullptr;
}

std::optional<QUrl> AuthConfig::buildAuthorizeUrl(const QString &state, const QString &target,
                                                  const std::optional<QString> &redirect,
                                                  const std::optional<QString> &codeChallenge) const
{
    const QUrl endpoint(authorizationEndpoint, QUrl::StrictMode);
    if (!endpoint.isValid() || authorizationEndpoint.isEmpty())
        return std::nullopt;
    // A redirect that isn't empty selects the loopback mode. Without it a given code challenge is
    // left out as well, since it belongs to that mode only.
    const bool loopback = redirect && !redirect->isEmpty();
    auto items = queryItemsOf(endpoint);
    setQueryItem(items, QStringLiteral("client_id"), QStringLiteral("pellmar"));
    setQueryItem(items, QStringLiteral("state"), state);
    setQueryItem(items, QStringLiteral("response_mode"),
                 loopback ? QStringLiteral("loopback") : QStringLiteral("bridge"));
    if (!target.isEmpty())
        setQueryItem(items, QStringLiteral("target"), target);
    if (loopback) {
        setQueryItem(items, QStringLiteral("redirect"), *redirect);
        if (codeChallenge && !codeChallenge->isEmpty()) {
            setQueryItem(items, QStringLiteral("code_challenge"), *codeChallenge);
            setQueryItem(items, QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        }
    }
    return withQueryItems(endpoint, items);
}

std::optional<QUrl> AuthConfig::buildStartUrl(const QString &configuredFor, const QString &methodId,
                                              const QString &state, const QString &target,
                                              const std::optional<QString> &redirect,
                                              const std::optional<QString> &codeChallenge) const
{
    if (configuredFor.isEmpty())
        return std::nullopt;
    const auto authorize = buildAuthorizeUrl(state, target, redirect, codeChallenge);
    if (!authorize)
        return std::nullopt;
    // Scheme and host are left out, so the value has the form
    // /authorize?client_id=pellmar&state=... and stays encoded for nesting as a single query
    // value.
    QString returnTo = authorize->path(QUrl::FullyEncoded);
    if (authorize->hasQuery())
        returnTo += u'?' + authorize->query(QUrl::FullyEncoded);
    const AuthMethod *method = methodById(methodId);
    // An unknown method id takes the default address, just like a known method without a start
    // URL. Trailing slashes are cut first, so a base ending in "/" doesn't produce a double slash
    // before "api".
    const QString start = method && method->startUrl ? *method->startUrl
                                                     : withoutTrailingSlashes(configuredFor)
            + QStringLiteral("/api/auth/oauth/") + methodId + QStringLiteral("/start");
    const QUrl startUrl(start, QUrl::StrictMode);
    if (!startUrl.isValid())
        return std::nullopt;
    auto items = queryItemsOf(startUrl);
    setQueryItem(items, QStringLiteral("redirect"), returnTo);
    return withQueryItems(startUrl, items);
}

} // namespace pm
