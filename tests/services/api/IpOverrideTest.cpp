// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApiTestSupport.h"
#include "core/JsonType.h"

using namespace pm;
using namespace pm::test;

namespace {

// Checks how API connections are redirected to a configured IP address, from the pure matching
// rules up to real requests. The two plain tests need no server. The fixture tests change the
// shared IpOverrideStore, through its setters or by writing raw preferences, then send requests
// with api() and read what arrived from the fake server's log. overrideTo() stores the entry and
// the domains before the mode, so the redirect is switched on with its data already in place.
class IpOverrideTest : public ApiTest {
protected:
    IpOverrideStore &store() { return IpOverrideStore::instance(); }

    void overrideTo(IpOverrideMode mode, const QStringList &domains, IpOverrideEntry e)
    {
        store().saveEntries({e});
        store().setDomains(domains);
        store().setMode(mode);
    }

    // An exception is recorded as a non-fatal failure with the URL, and the test goes on with a
    // default-constructed response. The status is not checked here, so callers compare it
    // themselves.
    HttpResponse getOk(const QString &url)
    {
        try {
            return await(api().get(url));
        } catch (const std::exception &e) {
            ADD_FAILURE() << url.toStdString() << ": " << e.what();
            return {};
        }
    }
    // True only when the request throws. A reply that comes back without an exception counts as
    // not failing, whatever its status.
    bool fails(const QString &url)
    {
        try {
            (void)await(api().get(url));
            return false;
        } catch (const std::exception &) {
            return true;
        }
    }
};

TEST(IpOverrideRules, HostMatching)
{
    // The blanks, the leading dot and the capitals are deliberate: matching has to trim, drop the
    // dot and ignore case before it compares.
    const QString domain = QStringLiteral(" .Pellmar.TEST ");
    // A host matches when it equals the domain or ends with a dot followed by the domain. So
    // "api.pellmar.test" matches, while "xpellmar.test" shares the ending but has no dot before
    // it.
    const std::vector<std::pair<const char *, bool>> cases = {
        {"pellmar.test", true},   {"api.pellmar.test", true},   {"a.b.PELLMAR.test", true},
        {"xpellmar.test", false}, {"pellmar.test.evil", false}, {"test", false},
    };
    for (const auto &[host, expected] : cases)
        EXPECT_EQ(hostMatchesDomain(QString::fromLatin1(host), domain), expected) << host;
    // Trimmed and without its dot this domain is empty, and an empty domain must match no host.
    EXPECT_FALSE(hostMatchesDomain(QStringLiteral("pellmar.test"), QStringLiteral(" . ")));
}

TEST(IpOverrideRules, TargetsAndPortsByScheme)
{
    const AppHttpOverrides mixed{
        IpOverrideMode::Mixed, {QStringLiteral("pellmar.test")}, {QStringLiteral("10.1.2.3"), std::nullopt}};
    const AppHttpOverrides withPort{
        IpOverrideMode::Mixed, {QStringLiteral("pellmar.test")}, {QStringLiteral("10.1.2.3"), 9000}};
    const AppHttpOverrides complete{IpOverrideMode::Complete, {}, {QStringLiteral("10.1.2.3"), std::nullopt}};
    const AppHttpOverrides noDomains{IpOverrideMode::Mixed, {}, {QStringLiteral("10.1.2.3"), 9000}};
    struct Case {
        // A reference is enough here, because the four override objects are locals that outlive
        // the table.
        const AppHttpOverrides &o;
        const char *url;
        const char *host;
        int port;
    };
    const std::vector<Case> cases = {
        {mixed, "https://pellmar.test/x", "10.1.2.3", 443},
        {mixed, "http://api.pellmar.test/x", "10.1.2.3", 80},
        {mixed, "https://pellmar.test:8443/x", "10.1.2.3", 8443},
        {withPort, "https://pellmar.test:8443/x", "10.1.2.3", 9000},
        {withPort, "https://other.example/x", "other.example", 443},
        {withPort, "http://other.example:81/x", "other.example", 81},
        {complete, "https://updates.example/x", "10.1.2.3", 443},
        {noDomains, "https://pellmar.test/x", "pellmar.test", 443},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const ConnectTarget t = c.o.targetFor(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(t.host, QString::fromLatin1(c.host));
        EXPECT_EQ(t.port, c.port);
    }
}

TEST_F(IpOverrideTest, SettingsAreReadTolerantly)
{
    EXPECT_EQ(store().mode(), IpOverrideMode::Off);
    // An unknown mode word reads as Off instead of raising an error.
    prefs()->setValue(ipoverridekeys::kMode, QStringLiteral("sometimes"));
    EXPECT_EQ(store().mode(), IpOverrideMode::Off);
    // Four elements yield two entries: the one with an empty ip and the bare 5 are dropped. The
    // port 8080.7 is cut to 8080, and the text port "1" counts as no port, but its entry is kept.
    prefs()->setValue(
        ipoverridekeys::kEntries,
        QStringLiteral(R"({"entries":[{"ip":""},5,{"ip":"10.0.0.1","port":8080.7},{"ip":"10.0.0.2","port":"1"}]})"));
    // Domains are trimmed, empty ones are dropped, and the number 7 is taken as the text "7".
    prefs()->setValue(ipoverridekeys::kDomains, QStringLiteral(R"({"domains":[" a.test ","",7]})"));
    const auto entries = store().loadEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], (IpOverrideEntry{QStringLiteral("10.0.0.1"), 8080}));
    EXPECT_EQ(entries[1], (IpOverrideEntry{QStringLiteral("10.0.0.2"), std::nullopt}));
    EXPECT_EQ(store().domains(), (QStringList{QStringLiteral("a.test"), QStringLiteral("7")}));
    EXPECT_FALSE(store().buildOverride()); // mode off

    // The mode is written behind the store's back and still takes effect on the next call.
    prefs()->setValue(ipoverridekeys::kMode, QStringLiteral("complete"));
    ASSERT_TRUE(store().buildOverride());
    // Of the two usable entries the first one in the list is used.
    EXPECT_EQ(store().buildOverride()->entry.ip, QStringLiteral("10.0.0.1"));
    prefs()->setValue(ipoverridekeys::kEntries, QStringLiteral(R"({"entries":[{"ip":""}]})"));
    EXPECT_FALSE(store().buildOverride()); // no usable entry: off whatever the mode
    // Valid JSON of the wrong shape, an array instead of an object, gives an empty list.
    prefs()->setValue(ipoverridekeys::kEntries, QStringLiteral("[1]"));
    EXPECT_TRUE(store().loadEntries().isEmpty());

    // A missing port is left out of the saved JSON, not written as null.
    store().saveEntries({{QStringLiteral("10.9.9.9"), std::nullopt}});
    EXPECT_EQ(prefs()->value(ipoverridekeys::kEntries).toString(),
              QStringLiteral(R"({"entries":[{"ip":"10.9.9.9"}]})"));
}

TEST_F(IpOverrideTest, MixedModeSendsListedHostsToTheOverrideWithTheirOwnCertificateName)
{
    // The listed domain is unresolvable here; only the override can reach it. The port in the
    // URLs is a dummy: the entry's port wins.
    overrideTo(IpOverrideMode::Mixed, {QStringLiteral(".Pellmar.TEST")},
               {QStringLiteral("127.0.0.1"), server->httpsPort()});
    for (const QString &host : {QStringLiteral("pellmar.test"), QStringLiteral("api.pellmar.test")}) {
        SCOPED_TRACE(host.toStdString());
        const auto response = getOk(QStringLiteral("https://%1:9/info").arg(host));
        EXPECT_EQ(response.status, 200);
        const auto &seen = server->requests().last().request;
        EXPECT_TRUE(seen.tls);
        // The Host header keeps the name and port from the URL; only the connection goes
        // elsewhere.
        EXPECT_EQ(seen.header("Host"), (host + QStringLiteral(":9")).toLatin1());
    }
    // Other hosts resolve normally and keep their own port.
    EXPECT_EQ(getOk(server->httpUrl(QStringLiteral("localhost")) + QStringLiteral("/info")).status, 200);
    EXPECT_FALSE(server->requests().last().request.tls);
    // localhost is not on the list, so port 1 is dialled as written. If the override applied, this
    // request would succeed, as the same URL does in complete mode.
    EXPECT_TRUE(fails(QStringLiteral("https://localhost:1/info")));
}

TEST_F(IpOverrideTest, CompleteModeSendsEveryHostButStillChecksTheCertificate)
{
    overrideTo(IpOverrideMode::Complete, {}, {QStringLiteral("127.0.0.1"), server->httpsPort()});
    EXPECT_EQ(getOk(QStringLiteral("https://localhost:1/info")).status, 200);
    EXPECT_EQ(getOk(QStringLiteral("https://pellmar.test/info")).status, 200);
    // Counted beforehand, so the check after the failed request can show that it never reached the
    // route.
    const int before = server->count(QStringLiteral("/info"));
    // The test certificate does not name this host: the TLS check fails, nothing is served.
    EXPECT_TRUE(fails(QStringLiteral("https://updates.example/info")));
    EXPECT_EQ(server->count(QStringLiteral("/info")), before);

    // Plain HTTP under the override goes to the override's port too.
    overrideTo(IpOverrideMode::Complete, {}, {QStringLiteral("127.0.0.1"), server->httpPort()});
    EXPECT_EQ(getOk(QStringLiteral("http://updates.example/info")).status, 200);
    EXPECT_EQ(server->requests().last().request.header("Host"), QByteArray("updates.example"));

    // Mode off again: nothing is redirected.
    store().setMode(IpOverrideMode::Off);
    EXPECT_FALSE(AppHttpOverrides::current());
    EXPECT_TRUE(fails(QStringLiteral("http://127.0.0.1:1/info")));
}

TEST_F(IpOverrideTest, ApplyReplacesTheClientsAndForgetsServerState)
{
    selectFakeServer();
    // The post to this route, made before the mode changes, fills the cached base URL and key, so
    // there is something to forget.
    server->secretRoute(QStringLiteral("/test/ok"),
                        [](const fake::SecretCall &) { return fake::SecretReply::plain("True"); });
    (void)await(api().postEncrypted(QStringLiteral("/test/ok"), Json::object(), 1, QStringLiteral("p")));
    // A stand-in for the parsed /info record; only its presence matters here, it is never read.
    auto holder = std::make_shared<int>(1);
    // The aliasing constructor shares ownership with holder, so releasing the pointer destroys the
    // int and never runs a ServerInfo destructor.
    api().setServerInfo(std::shared_ptr<const ServerInfo>(
        holder, static_cast<const ServerInfo *>(static_cast<const void *>(holder.get()))));
    (void)api().uploadClient();
    int notified = 0;
    QObject::connect(&store(), &IpOverrideStore::changed, [&] { ++notified; });
    int otherClientsReset = 0;
    QObject::connect(&store(), &IpOverrideStore::clientsReset, [&] { ++otherClientsReset; });
    HttpClient *before = &api().httpClient();

    // One mode change must drop the client, the upload client and the cached server state
    // together, and emit each signal exactly once.
    store().setMode(IpOverrideMode::Mixed);
    EXPECT_NE(&api().httpClient(), before);
    EXPECT_FALSE(api().hasUploadClient());
    EXPECT_FALSE(api().cachedBaseUrl());
    EXPECT_FALSE(api().hasCachedKey());
    EXPECT_FALSE(api().serverInfo());
    EXPECT_EQ(otherClientsReset, 1);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(await(api().postEncrypted(QStringLiteral("/test/ok"), Json::object(), 1, QStringLiteral("p"))),
              QStringLiteral("True"));
    // One key fetch before the change and one after it: the client recovers by itself on the next
    // post.
    EXPECT_EQ(server->count(QStringLiteral("/get_rsa_pub")), 2);
}

TEST_F(IpOverrideTest, DomainsAreSeededFromTheSelectedServerOnce)
{
    store().seedDomains();
    EXPECT_TRUE(store().domains().isEmpty()); // no saved list

    select(entry(QStringLiteral("Chat.Example"), 7001, true));
    store().seedDomains();
    // The host is stored in lower case and without its port.
    EXPECT_EQ(store().domains(), QStringList{QStringLiteral("chat.example")});

    // The list already holds a domain, so selecting another server must not replace or extend it.
    select(entry(QStringLiteral("other.example"), 7001));
    store().seedDomains();
    EXPECT_EQ(store().domains(), QStringList{QStringLiteral("chat.example")});

    // Even with the list emptied first, an address with a space and a slash leaves no domain
    // behind.
    store().setDomains({});
    select(entry(QStringLiteral("bad host/x y"), 7001));
    store().seedDomains();
    EXPECT_TRUE(store().domains().isEmpty());
}

} // namespace
