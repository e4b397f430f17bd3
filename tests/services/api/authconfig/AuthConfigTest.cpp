// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/api/authconfig/AuthConfig.h"
#include "core/Json.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace pm;

namespace {
// The parse result is dereferenced unchecked, so the text must be valid JSON. Rules about fields
// are tested with documents that parse but hold missing or mistyped values.
Json doc(const char *text) { return *json::parse(QByteArrayView(text)); }

// Of the four methods two survive: "off" is disabled and "nokind" lacks a kind. The "state=old" in
// the authorization address is there to be overwritten by the state of each sign-in.
const char *kBase = R"({"issuer":"pa","authorization_endpoint":"https://auth.test/authorize?app=x&state=old",
  "ticket_endpoint":"https://auth.test/ticket",
  "methods":[{"id":"gh","kind":"oauth","display_name":"  ","allowed_hosts":[" GitHub.com ",5,""]},
             {"id":"off","kind":"oauth","enabled":false},
             {"id":"nokind"},
             {"id":"sso","kind":"oidc","display_name":" Corp SSO ","start_url":"https://sso.test/go?x=1"}]})";
} // namespace

TEST(AuthConfigTest, DocumentRulesDecideWhatIsKept)
{
    // A missing issuer and a ticket_endpoint that is a number both give an empty result, not an
    // exception.
    EXPECT_FALSE(AuthConfig::fromJson(doc(R"({"authorization_endpoint":"a","ticket_endpoint":"b"})")));
    EXPECT_FALSE(AuthConfig::fromJson(doc(R"({"issuer":"i","authorization_endpoint":"a","ticket_endpoint":5})")));

    const auto c = AuthConfig::fromJson(doc(kBase));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->methods.size(), 2);
    EXPECT_EQ(c->methods.at(0).displayName, QStringLiteral("gh")); // blank name gives the id
    // Hosts are trimmed and lower-cased; the number 5 and the empty string are skipped without
    // rejecting the method.
    EXPECT_EQ(c->methods.at(0).allowedHosts, QStringList{"github.com"});
    EXPECT_EQ(c->methods.at(1).displayName, QStringLiteral("Corp SSO"));
    // The document names no response modes, and "bridge" is then assumed.
    EXPECT_EQ(c->responseModes, QStringList{"bridge"});
}

TEST(AuthConfigTest, ResponseModesAreTrimmedLowerCaseWords)
{
    auto c = AuthConfig::fromJson(doc(R"({"issuer":"i","authorization_endpoint":"a","ticket_endpoint":"b",
                                         "response_modes":[" Loopback ",3,""]})"));
    // The published list replaces the assumed "bridge" instead of adding to it, and entries that
    // are no text or are empty fall out.
    EXPECT_EQ(c->responseModes, QStringList{"loopback"});
    EXPECT_TRUE(c->supportsLoopback());
    c = AuthConfig::fromJson(
        doc(R"({"issuer":"i","authorization_endpoint":"a","ticket_endpoint":"b","response_modes":[]})"));
    // An empty list counts like a missing one.
    EXPECT_EQ(c->responseModes, QStringList{"bridge"});
}

TEST(AuthConfigTest, EnabledOfAnotherTypeFailsTheWholeLoad)
{
    // An absent "enabled" leaves a method on, as with "gh" above, but the text "true" is not taken
    // for a boolean. It throws, where a missing issuer merely gives no configuration.
    EXPECT_THROW(AuthConfig::fromJson(doc(R"({"issuer":"i","authorization_endpoint":"a","ticket_endpoint":"b",
                                              "methods":[{"id":"m","kind":"k","enabled":"true"}]})")),
                 AuthConfigFormatError);
}

TEST(AuthConfigTest, AuthorizeUrlKeepsThePublishedQueryOrder)
{
    const auto c = AuthConfig::fromJson(doc(kBase));
    const auto bridge = c->buildAuthorizeUrl(QStringLiteral("s1"), QStringLiteral("https://chat.test:7001"));
    ASSERT_TRUE(bridge);
    // The published parameters keep their places: app=x stays first and state stays second with
    // "old" turned into "s1". The client's own parameters follow. Comparing the encoded form also
    // checks that the target's ":" and "/" are escaped.
    EXPECT_EQ(
        bridge->query(QUrl::FullyEncoded),
        QStringLiteral("app=x&state=s1&client_id=pellmar&response_mode=bridge&target=https%3A%2F%2Fchat.test%3A7001"));

    // A return address as third argument switches the mode from bridge to loopback. The empty
    // target and the absent challenge leave their parameters out altogether.
    const auto loop = c->buildAuthorizeUrl(QStringLiteral("s"), QString(),
                                           QStringLiteral("http://127.0.0.1:53683/auth/callback"));
    const QUrlQuery q(*loop);
    EXPECT_EQ(q.queryItemValue("response_mode"), QStringLiteral("loopback"));
    EXPECT_FALSE(q.hasQueryItem("code_challenge"));
    EXPECT_FALSE(q.hasQueryItem("target"));
    const auto pkce = c->buildAuthorizeUrl(QStringLiteral("s"), QString(), QStringLiteral("http://r"),
                                           QStringLiteral("abc"));
    // The method parameter appears together with the challenge given as fourth argument.
    EXPECT_EQ(QUrlQuery(*pkce).queryItemValue("code_challenge_method"), QStringLiteral("S256"));
}

TEST(AuthConfigTest, StartUrlUsesTheMethodsAddressOrThePlatformDefault)
{
    const auto c = AuthConfig::fromJson(doc(kBase));
    const auto def = c->buildStartUrl(QStringLiteral("https://auth.test//"), QStringLiteral("gh"), QStringLiteral("s"),
                                      QString());
    ASSERT_TRUE(def);
    // "gh" has no start_url, so the address is built from the platform's, with its two trailing
    // slashes reduced to one.
    EXPECT_EQ(def->toString(QUrl::RemoveQuery), QStringLiteral("https://auth.test/api/auth/oauth/gh/start"));
    // The redirect value is an address with its own "&" and "=", escaped inside the outer query,
    // so it is decoded in full before comparing. It carries the authorize path and query without
    // scheme or host.
    EXPECT_EQ(QUrlQuery(*def).queryItemValue("redirect", QUrl::FullyDecoded),
              QStringLiteral("/authorize?app=x&state=s&client_id=pellmar&response_mode=bridge"));

    const auto own = c->buildStartUrl(QStringLiteral("https://auth.test"), QStringLiteral("sso"), QStringLiteral("s"),
                                      QString());
    // "sso" publishes its own start_url, which wins over the platform address; its x=1 survives
    // beside the added parameters.
    EXPECT_EQ(own->host(), QStringLiteral("sso.test"));
    EXPECT_EQ(QUrlQuery(*own).queryItemValue("x"), QStringLiteral("1"));
    // With neither a start_url nor a platform address there is nothing to build from.
    EXPECT_FALSE(c->buildStartUrl(QString(), QStringLiteral("gh"), QStringLiteral("s"), QString()));
}
