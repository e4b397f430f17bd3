// SPDX-License-Identifier: GPL-3.0-or-later
// The external sign-in platform's /.well-known/auth-config document as the server hands it
// over, read as the configuration load reads it, then the authorize and start addresses built
// from it for every method it lists. A document gives a configuration, none, or its own format
// error; a built address carries the client id and the state once each, and a loopback request
// its redirect.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/api/authconfig/AuthConfig.h"

#include <QUrlQuery>

using namespace pm;

namespace {

// Parses the input as JSON, turns it into an AuthConfig, checks the lists that holds, then has it
// build addresses from fixed arguments and reads their queries back. checkAuthorize runs once for
// the bridge form and once for the loopback form, and leaves each key to checkOnce. Input that
// yields no configuration ends the run quietly. A broken rule goes to fuzz::fail, which does not
// return, so later lines can rely on what was checked before them.
const QString kState = QStringLiteral("st&ate=1 x");
const QString kRedirect = QStringLiteral("http://127.0.0.1:53683/auth/callback");

void checkOnce(const QUrl &url, const QString &key, const QString &value, const char *what)
{
    // Decoding fully lets the caller pass the plain text it gave the builder, whatever
    // percent-encoding the address uses.
    const QStringList values = QUrlQuery(url).allQueryItemValues(key, QUrl::FullyDecoded);
    // Comparing with a one-element list catches a missing key (empty list), a repeated key (two
    // values) and a changed value in one test.
    if (values != QStringList{value})
        fuzz::fail(what, url.toEncoded());
}

// The flag picks which arguments the builder gets: without a redirect and a challenge it must
// answer in bridge mode, with them in loopback mode. No address at all is an accepted answer.
void checkAuthorize(const AuthConfig &config, bool loopback)
{
    const auto url = loopback
        ? config.buildAuthorizeUrl(kState, QStringLiteral("login"), kRedirect, QStringLiteral("challenge"))
        : config.buildAuthorizeUrl(kState, QStringLiteral("login"));
    if (!url)
        return;
    checkOnce(*url, QStringLiteral("client_id"), QStringLiteral("pellmar"), "no single client id");
    // The state holds & and = on purpose: unescaped, its value would end at "st" and a second key
    // "ate" would begin, so this comparison also proves the escaping.
    checkOnce(*url, QStringLiteral("state"), kState, "no single state");
    checkOnce(*url, QStringLiteral("response_mode"), loopback ? QStringLiteral("loopback") : QStringLiteral("bridge"),
              "the wrong response mode");
    if (loopback) {
        checkOnce(*url, QStringLiteral("redirect"), kRedirect, "a loopback request without its redirect");
        checkOnce(*url, QStringLiteral("code_challenge_method"), QStringLiteral("S256"), "no S256 challenge");
    } else if (QUrlQuery(*url).hasQueryItem(QStringLiteral("code_challenge_method"))
               && QUrlQuery(QUrl(config.authorizationEndpoint))
                      .allQueryItemValues(QStringLiteral("code_challenge_method"))
                      .isEmpty()) {
        // An endpoint whose own query already names code_challenge_method does not get here, since
        // the document, not the builder, put it there.
        fuzz::fail("a bridge request with a challenge it was not given", url->toEncoded());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto doc = json::parse(fuzz::bytes(data, size));
    if (!doc || !doc->is_object())
        return 0;
    std::optional<AuthConfig> config;
    try {
        // Only the format error is an accepted refusal; another exception type leaves the target
        // and counts as a finding.
        config = AuthConfig::fromJson(*doc);
    } catch (const AuthConfigFormatError &) {
        return 0;
    }
    if (!config)
        return 0;
    if (config->responseModes.isEmpty())
        fuzz::fail("a configuration without a response mode");
    for (const QString &mode : config->responseModes) {
        if (mode.isEmpty() || mode != mode.trimmed().toLower())
            fuzz::fail("a response mode not trimmed and lower case", mode.toUtf8());
    }
    for (const AuthMethod &method : config->methods) {
        if (!method.enabled || method.id.isEmpty() || method.displayName.isEmpty())
            fuzz::fail("a listed method that is off or nameless", method.id.toUtf8());
        // Two methods may share an id, because finding either one is enough.
        if (config->methodById(method.id) == nullptr)
            fuzz::fail("a listed method not found by its id", method.id.toUtf8());
        for (const QString &host : method.allowedHosts) {
            if (host.isEmpty() || host != host.trimmed().toLower())
                fuzz::fail("an allowed host not trimmed and lower case", host.toUtf8());
        }
    }
    checkAuthorize(*config, false);
    checkAuthorize(*config, true);

    // This extra id makes the loop below run even when the document lists no methods.
    QStringList ids{QStringLiteral("none-such")};
    for (const AuthMethod &method : config->methods)
        ids << method.id;
    for (const QString &id : ids) {
        const auto start = config->buildStartUrl(QStringLiteral("https://auth.example.com/"), id, kState,
                                                 QStringLiteral("login"), kRedirect, QStringLiteral("challenge"));
        if (!start)
            continue;
        if (!start->isValid())
            fuzz::fail("an invalid start address", start->toEncoded());
        const auto authorize = config->buildAuthorizeUrl(kState, QStringLiteral("login"), kRedirect,
                                                         QStringLiteral("challenge"));
        // Must come before the dereferences below, which need an address.
        if (!authorize)
            fuzz::fail("a start address without an authorize address");
        QString returnTo = authorize->path(QUrl::FullyEncoded);
        if (authorize->hasQuery())
            returnTo += u'?' + authorize->query(QUrl::FullyEncoded);
        if (QUrlQuery(*start).allQueryItemValues(QStringLiteral("redirect"), QUrl::FullyDecoded).size() != 1)
            fuzz::fail("a start address without its single redirect", start->toEncoded());
    }
    return 0;
}
