// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkTestSupport.h"
#include "TestLog.h"
#include "core/JsonType.h"
#include "core/Log.h"

#include <QSignalSpy>

#include <limits>

using namespace pm;

namespace {

// Checks which hosts and links count as trusted, and how that depends on stored settings and on
// the server's own host. The pattern tests call static functions and need no fixture. The others
// go through the fixture, which supplies the trust object, the settings and a base URL source that
// counts how often it is asked. They store a list, or leave it absent, and then query hosts, links
// or images. The last tests cover the two things written back: added hosts and the number of
// confirmations per host.
class DomainTrustTest : public test::TrustTest {};

} // namespace

TEST(DomainTrustPatterns, MatchingRules)
{
    struct Case {
        const char *host;
        const char *pattern;
        bool matches;
    };
    // "*." covers the domain itself and subdomains at any depth, but only at a dot:
    // "evilexample.com" ends in "example.com" and still fails. Anything from the first "/" in a
    // pattern is ignored, while a port is not stripped, so "example.com:8080" does not match the
    // plain host.
    const Case cases[] = {
        {"example.com", "*.example.com", true},
        {"a.b.example.com", "*.example.com/*", true},
        {"evilexample.com", "*.example.com", false},
        {"example.com.evil.test", "*.example.com", false},
        {"example.com", "example.com/path/ignored", true},
        {"sub.example.com", "example.com/*", false}, // an exact pattern covers no subdomain
        {"example.com", "  EXAMPLE.com./*  ", true}, // blanks, capitals and the trailing dot go
        {"example.com", "/example.com", false},      // nothing before the "/"
        {"example.com", "", false},
        {"com", "*.com", false}, // a whole top-level domain is never trusted
        {"example.com", "*.com", false},
        {"example.com", "*.", false},
        {"example.com", "*./*", false},
        {"xn--bcher-kva.de", "bücher.de", true}, // patterns compare in their ASCII form
        {"shop.xn--bcher-kva.de", "*.BÜCHER.de", true},
        {"bucher.de", "bücher.de", false},
        {"example.com", "example.com:8080", false},
        {"", "*.example.com", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DomainTrust::matchesPattern(QString::fromUtf8(c.host), QString::fromUtf8(c.pattern)), c.matches)
            << c.host << " ~ " << c.pattern;
}

TEST(DomainTrustPatterns, BuiltInListHasTwentyOneHostPatterns)
{
    // Not const, because removeDuplicates edits the list and returns how many entries it removed;
    // 0 means that no pattern occurs twice.
    QStringList builtIn = DomainTrust::builtInPatterns();
    EXPECT_EQ(builtIn.size(), 21);
    EXPECT_EQ(builtIn.removeDuplicates(), 0);
    for (const QString &p : builtIn)
        EXPECT_TRUE(p.endsWith(QLatin1String("/*"))) << p.toStdString();
}

TEST_F(DomainTrustTest, TheStoredListReplacesTheBuiltInOneEvenWhenItHoldsOnlySeparators)
{
    // Nothing is stored yet, so the built-in list applies.
    EXPECT_EQ(trust().trustedDomainPatterns(), DomainTrust::builtInPatterns());
    EXPECT_TRUE(trustedHost(QStringLiteral("github.com")));

    // Commas and line breaks both separate entries, blanks around an entry go and empty entries
    // are dropped, which leaves three. Spelling and path stay as typed; they are normalized only
    // when compared.
    setTrusted(QStringLiteral(" One.test/docs ,\n\n*.two.test\r\n, , three.test"));
    EXPECT_EQ(trust().trustedDomainPatterns(), (QStringList{"One.test/docs", "*.two.test", "three.test"}));
    // "server.test" is in no stored entry and passes as the server's own host. "github.com" was
    // trusted above and no longer is, since a stored list replaces the built-in one and does not
    // extend it.
    for (const auto &[host, trusted] : std::vector<std::pair<const char *, bool>>{{"one.test", true},
                                                                                  {"ONE.TEST.", true},
                                                                                  {"a.two.test", true},
                                                                                  {"two.test", true},
                                                                                  {"x.one.test", false},
                                                                                  {"github.com", false},
                                                                                  {"server.test", true}})
        EXPECT_EQ(trustedHost(QString::fromLatin1(host)), trusted) << host;

    // A lone separator is a stored list with no entries, so it switches the built-in patterns off.
    setTrusted(QStringLiteral(","));
    EXPECT_TRUE(trust().trustedDomainPatterns().isEmpty());
    EXPECT_FALSE(trustedHost(QStringLiteral("github.com")));
    EXPECT_TRUE(trustedHost(QStringLiteral("server.test"))); // the server itself still is

    // Blanks alone count as no list at all, and the built-in patterns return.
    setTrusted(QStringLiteral("   "));
    EXPECT_EQ(trust().trustedDomainPatterns(), DomainTrust::builtInPatterns());
}

TEST_F(DomainTrustTest, OnlyRelativePathsAndWebLinksOfTrustedHostsAreTrusted)
{
    setTrusted(QStringLiteral("trusted.test"));
    struct Case {
        const char *uri;
        bool trusted;
    };
    const Case cases[] = {
        {"https://trusted.test/a?b#c", true},
        {"http://TRUSTED.test.:8080/", true},
        {"https://server.test/files/1", true},
        {"/files/avatar/1.png", true}, // a path on the server
        {"files/x.png", true},
        {"https://trusted.test@evil.test/", false},
        {"https://evil.test/?u=https://trusted.test/", false},
        {"//evil.test/x.png", false}, // would take the scheme of the page it sits in
        {"https:///trusted.test/", false},
        {"https:trusted.test", false},
        {"file:///etc/passwd", false},
        {"data:image/png;base64,AAAA", false},
        {"blob:https://trusted.test/1", false},
        {"ftp://trusted.test/x", false},
        {"mailto:a@trusted.test", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(trustedUri(QString::fromUtf8(c.uri)), c.trusted) << c.uri;
}

TEST_F(DomainTrustTest, ImageBlockingFollowsItsOwnSetting)
{
    setTrusted(QStringLiteral("trusted.test"));
    // awaitTask wraps the answer in an optional; a task that yields no value counts as not
    // blocked.
    auto blocked = [&](const char *uri) {
        return test::awaitTask(trust().shouldBlockImage(QUrl(QString::fromLatin1(uri)))).value_or(false);
    };
    EXPECT_TRUE(blocked("https://evil.test/a.png"));
    // A data or file URL has no trusted web host, so it is blocked like a foreign site while the
    // setting is on.
    EXPECT_TRUE(blocked("data:image/png;base64,AAAA"));
    EXPECT_TRUE(blocked("file:///home/me/a.png"));
    EXPECT_FALSE(blocked("https://trusted.test/a.png"));
    EXPECT_FALSE(blocked("/files/a.png"));
    // The link warning switch does not touch it.
    ASSERT_TRUE(test::awaitVoid(settings().set(settings::domainTrustLinkWarningEnabled.key.toString(), false)));
    EXPECT_TRUE(blocked("https://evil.test/a.png"));
    ASSERT_TRUE(test::awaitVoid(settings().set(settings::domainTrustImageBlockEnabled.key.toString(), false)));
    EXPECT_FALSE(blocked("https://evil.test/a.png"));
    // With the setting off, the kind of URL no longer matters and local files are let through too.
    EXPECT_FALSE(blocked("file:///home/me/a.png"));
}

TEST_F(DomainTrustTest, TheServerHostIsCachedUntilRefreshed)
{
    // An empty list leaves the server host as the only source of trust, so the answers below show
    // exactly which host is cached.
    setTrusted(QStringLiteral(","));
    QSignalSpy changed(&trust(), &DomainTrust::changed);
    EXPECT_TRUE(trustedHost(QStringLiteral("server.test")));
    EXPECT_EQ(test::awaitTask(trust().serverHost()), std::optional<QString>(QStringLiteral("server.test")));
    // Two queries but one request for the base URL: the first fills the cache and the second reads
    // it.
    EXPECT_EQ(baseUrl.asked, 1);

    // Switched without a refresh: the old host stands.
    baseUrl.base = QStringLiteral("http://Other.Test./api");
    EXPECT_TRUE(trustedHost(QStringLiteral("server.test")));
    EXPECT_FALSE(trustedHost(QStringLiteral("other.test")));

    // The refresh drops the old host and announces the change. The new one is stored normalized,
    // so "Other.Test." from the base URL answers to "other.test".
    ASSERT_TRUE(test::awaitVoid(trust().refreshServerHost()));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(trustedHost(QStringLiteral("server.test")));
    EXPECT_TRUE(trustedHost(QStringLiteral("other.test")));

    // No base URL, or one without a host: the rule does not apply and nothing is cached.
    for (const std::optional<QString> &base :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("::"))}) {
        baseUrl.base = base;
        ASSERT_TRUE(test::awaitVoid(trust().refreshServerHost()));
        // Taken after the refresh, so that requests made by the refresh itself do not count.
        const int before = baseUrl.asked;
        EXPECT_FALSE(trustedHost(QStringLiteral("other.test")));
        const auto host = test::awaitTask(trust().serverHost());
        ASSERT_TRUE(host.has_value());
        // The outer optional says that the task finished, the inner one that there is no server
        // host.
        EXPECT_FALSE(host->has_value());
        // The trust query and serverHost each ask again, because a missing host is not remembered.
        // A base URL that appears later is thus found without another refresh.
        EXPECT_EQ(baseUrl.asked, before + 2);
    }
    // One signal from the first refresh and one from each of the two in the loop, even though
    // those found no host.
    EXPECT_EQ(changed.size(), 3);
}

TEST_F(DomainTrustTest, AddingAHostWritesOutTheBuiltInListFirstAndSkipsCoveredHosts)
{
    QSignalSpy changed(&trust(), &DomainTrust::changed);
    // Already covered by the built-in list, as the next host is by being the server itself.
    // Neither is written, so later changes to the built-in list still reach this user.
    ASSERT_TRUE(test::awaitVoid(trust().addTrustedHost(QStringLiteral("docs.github.com"))));
    ASSERT_TRUE(test::awaitVoid(trust().addTrustedHost(QStringLiteral("Server.Test"))));
    EXPECT_EQ(storedTrusted(), QStringLiteral("<absent>"));
    EXPECT_EQ(changed.size(), 0);

    ASSERT_TRUE(test::awaitVoid(trust().addTrustedHost(QStringLiteral(" New.Test. "))));
    EXPECT_EQ(storedTrusted(), (DomainTrust::builtInPatterns() << QStringLiteral("new.test/*")).join(u'\n'));
    EXPECT_EQ(changed.size(), 1);
    // The host is covered by now, so the call neither adds a second entry nor signals.
    ASSERT_TRUE(test::awaitVoid(trust().addTrustedHost(QStringLiteral("new.test"))));
    EXPECT_EQ(changed.size(), 1);

    // Only separators stored: the host joins an empty list.
    setTrusted(QStringLiteral(",\n"));
    ASSERT_TRUE(test::awaitVoid(trust().addTrustedHost(QStringLiteral("other.test"))));
    EXPECT_EQ(storedTrusted(), QStringLiteral("other.test/*"));
}

TEST_F(DomainTrustTest, ConfirmCountsReadBadValuesAsNumbersTheyCanBe)
{
    const QString key = settings::domainTrustConfirmCounts.toString();
    // Each entry holds a different kind of JSON value, to show that one odd value does not spoil
    // the rest of the map.
    ASSERT_TRUE(test::awaitVoid(settings().set(
        key,
        QStringLiteral(R"({"text.test":"3","frac.test":2.9,"int.test":3,"null.test":null,"huge.test":1e30,)"
                       R"("neg.test":-2.5,"list.test":[1],"Upper.Test":5})"))));
    const QHash<QString, int> counts = trust().loadConfirmCounts();
    // The default of -1 tells an entry read as 0 from one that was dropped, which would give -1.
    EXPECT_EQ(counts.value(QStringLiteral("text.test"), -1), 0);
    // Fractions are cut toward zero, so 2.9 becomes 2 and -2.5 below becomes -2.
    EXPECT_EQ(counts.value(QStringLiteral("frac.test")), 2);
    EXPECT_EQ(counts.value(QStringLiteral("int.test")), 3);
    EXPECT_EQ(counts.value(QStringLiteral("null.test"), -1), 0);
    // 1e30 does not fit an int and is held at the largest value; converting it directly would be
    // undefined behaviour.
    EXPECT_EQ(counts.value(QStringLiteral("huge.test")), std::numeric_limits<int>::max());
    EXPECT_EQ(counts.value(QStringLiteral("neg.test")), -2);
    EXPECT_EQ(counts.value(QStringLiteral("list.test"), -1), 0);
    // A count of 2 is already enough to be frequent; a host without an entry is not.
    EXPECT_TRUE(trust().isFrequentlyConfirmed(QStringLiteral("frac.test")));
    EXPECT_FALSE(trust().isFrequentlyConfirmed(QStringLiteral("absent.test")));
    EXPECT_EQ(trust().confirmCount(QStringLiteral("INT.test")), 3);

    // The user name, the capitals and the trailing dot are dropped, so this raises the existing
    // "frac.test" from 2 to 3 instead of starting a new entry.
    ASSERT_TRUE(test::awaitVoid(trust().recordConfirm(QUrl(QStringLiteral("https://user@FRAC.test./x")))));
    EXPECT_EQ(trust().confirmCount(QStringLiteral("frac.test")), 3);
    // A relative link has no host to count under, so the call succeeds and adds no entry.
    ASSERT_TRUE(test::awaitVoid(trust().recordConfirm(QUrl(QStringLiteral("/relative")))));
    EXPECT_EQ(trust().loadConfirmCounts().size(), counts.size());

    // Not an object: logged by the store, read as empty, replaced by the next confirmation.
    appLogger().clearRecent();
    ASSERT_TRUE(test::awaitVoid(settings().set(key, QStringLiteral("[1,2]"))));
    EXPECT_TRUE(trust().loadConfirmCounts().isEmpty());
    EXPECT_GE(test::countLogged(LogLevel::Error, QStringLiteral("Failed to decode JSON setting for key: ") + key), 1);
    ASSERT_TRUE(test::awaitVoid(trust().recordConfirm(QUrl(QStringLiteral("https://one.test/")))));
    // The unreadable value is replaced as a whole, and counting starts again at 1 with this host
    // as the sole entry.
    EXPECT_EQ(trust().loadConfirmCounts(), (QHash<QString, int>{{QStringLiteral("one.test"), 1}}));
}
