// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's page rules: theme colours, intent fallbacks, the navigation decision, the address
// forms, saved image names, the user agent and cookie domains.
#include "services/browser/BrowserPageRules.h"

#include <gtest/gtest.h>

using namespace pm::browser;

namespace {

// Checks free functions that turn a text, URL or time into a value, so the tests are tables and
// direct calls with no app or server behind them. A rejected input shows in the result itself: an
// empty optional, a Refuse verdict, a stock file name or a plain false. Table rows stream their
// input into the failure message, so a broken row can be found from the output.
TEST(BrowserPageRules, ThemeColourForms)
{
    struct Case {
        const char *text;
        std::optional<QRgb> argb;
    };
    // "#" is dropped wherever it stands, so "#80#112233" reads as 80112233. Exactly six or eight
    // hex digits must remain, and six get the alpha FF. "+1122334" has eight characters and would
    // pass a number parser that accepts a sign, so the length alone is not enough.
    const Case cases[] = {
        {"#112233", 0xFF112233},      {"112233", 0xFF112233},   {"80112233", 0x80112233}, // alpha first
        {"#80#112233", 0x80112233},   {"#abc", std::nullopt},   {"red", std::nullopt},
        {"rgb(1,2,3)", std::nullopt}, {"11223G", std::nullopt}, {"+1122334", std::nullopt},
        {" 112233", std::nullopt},    {"", std::nullopt},       {"1122334455", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<QColor> colour = parseThemeColor(QString::fromUtf8(c.text));
        // Stops the test on a mismatch, so the colour below is read only when there is one.
        ASSERT_EQ(colour.has_value(), c.argb.has_value()) << c.text;
        if (c.argb) {
            EXPECT_EQ(colour->rgba(), *c.argb) << c.text;
        }
    }
    EXPECT_EQ(parseThemeColor(QStringLiteral("80112233"))->alpha(), 128);
}

TEST(BrowserPageRules, IntentFallbacks)
{
    // Percent escapes are decoded but "+" stays a plus: "q%3D1+2" becomes "q=1+2", not "q=1 2".
    EXPECT_EQ(intentFallbackUrl(QStringLiteral(
                  "intent://x#Intent;scheme=app;S.browser_fallback_url=https%3A%2F%2Fa.test%2Fp%3Fq%3D1+2;end")),
              QStringLiteral("https://a.test/p?q=1+2"));
    // With no closing ";end" the value runs to the end of the text.
    EXPECT_EQ(intentFallbackUrl(QStringLiteral("intent://x#Intent;S.browser_fallback_url=http://b.test")),
              QStringLiteral("http://b.test"));
    EXPECT_EQ(intentFallbackUrl(QStringLiteral("intent://x#Intent;scheme=app;end")), std::nullopt);
    EXPECT_EQ(intentFallbackUrl(QStringLiteral("intent://x#Intent;S.browser_fallback_url=;end")), std::nullopt);
    // An escape cut short, or one with letters that are not hex digits, voids the whole fallback
    // instead of being passed on as it is.
    EXPECT_EQ(intentFallbackUrl(QStringLiteral("intent://x#Intent;S.browser_fallback_url=http%3;end")), std::nullopt);
    EXPECT_EQ(intentFallbackUrl(QStringLiteral("intent://x#Intent;S.browser_fallback_url=http%zz;end")), std::nullopt);
}

TEST(BrowserPageRules, NavigationDecisions)
{
    struct Case {
        const char *url;
        bool clicked;
        NavigationVerdict verdict;
        const char *address;
    };
    // The address is filled only for the verdicts that need one, AskExternal and LoadFallback. A
    // click lets mailto ask, but file, javascript, data and blob are refused even then. In the
    // last row the fallback is no web address, so the click asks about the whole intent text
    // instead.
    const Case cases[] = {
        {"https://a.test/", false, NavigationVerdict::Allow, ""},
        {"HTTP://a.test/", false, NavigationVerdict::Allow, ""},
        {"about:blank", false, NavigationVerdict::Allow, ""},
        {"mailto:someone@a.test", true, NavigationVerdict::AskExternal, "mailto:someone@a.test"},
        // A page cannot start another program on its own.
        {"mailto:someone@a.test", false, NavigationVerdict::Refuse, ""},
        {"myapp://open", false, NavigationVerdict::Refuse, ""},
        {"file:///etc/passwd", true, NavigationVerdict::Refuse, ""},
        {"javascript:alert(1)", true, NavigationVerdict::Refuse, ""},
        {"data:text/html,hi", true, NavigationVerdict::Refuse, ""},
        {"blob:https://a.test/1", true, NavigationVerdict::Refuse, ""},
        {"intent://x#Intent;S.browser_fallback_url=https%3A%2F%2Fb.test%2F;end", false, NavigationVerdict::LoadFallback,
         "https://b.test/"},
        // A fallback loads only when it is a web address.
        {"intent://x#Intent;S.browser_fallback_url=file%3A%2F%2F%2Fetc%2Fpasswd;end", false, NavigationVerdict::Refuse,
         ""},
        {"intent://x#Intent;S.browser_fallback_url=javascript%3Aalert(1);end", true, NavigationVerdict::AskExternal,
         "intent://x#Intent;S.browser_fallback_url=javascript%3Aalert(1);end"},
    };
    for (const Case &c : cases) {
        const NavigationDecision d = decideNavigation(QUrl(QString::fromUtf8(c.url)), c.clicked);
        EXPECT_EQ(d.verdict, c.verdict) << c.url;
        EXPECT_EQ(d.address, QString::fromUtf8(c.address)) << c.url;
    }
}

TEST(BrowserPageRules, AddressForms)
{
    EXPECT_EQ(normalizeBrowserUrl(QStringLiteral("  a.test/x ")), QStringLiteral("http://a.test/x"));
    EXPECT_EQ(normalizeBrowserUrl(QStringLiteral("ftp://a.test")), QStringLiteral("ftp://a.test"));
    EXPECT_EQ(normalizeBrowserUrl(QStringLiteral(" about:blank")), QStringLiteral("about:blank"));
    // Port, query and fragment are left out, and so is one trailing slash, which is why "/p//"
    // keeps a slash. about:blank shows as empty, and text that does not parse comes back
    // unchanged.
    const std::pair<const char *, const char *> shown[] = {
        {"https://a.test:8443/p/q/?x=1#f", "https://a.test/p/q"},
        {"https://a.test/", "https://a.test"},
        {"https://a.test", "https://a.test"},
        {"https://a.test/p//", "https://a.test/p/"},
        {"about:blank", ""},
        {"", ""},
        {"not a url %zz", "not a url %zz"},
    };
    for (const auto &[url, display] : shown)
        EXPECT_EQ(displayUrl(QString::fromUtf8(url)), QString::fromUtf8(display)) << url;
}

TEST(BrowserPageRules, SavedImageNames)
{
    // Escaped slashes and backslashes are decoded before the last part is taken:
    // "..%2F..%2Fetc%2Fpasswd" ends in "passwd", which gets ".png" for want of an extension. Names
    // that are only dots, escaped or not, fall back to "image.png".
    const std::pair<const char *, const char *> cases[] = {
        {"https://a.test/img/cat.jpg", "cat.jpg"},
        {"https://a.test/img/cat", "cat.png"},
        {"https://a.test/img/cat/", "cat.png"},
        {"https://a.test", "image.png"},
        {"https://a.test/", "image.png"},
        {"https://a.test/x/..%2F..%2Fetc%2Fpasswd", "passwd.png"},
        {"https://a.test/x/a%5C..%5Cevil.exe", "evil.exe"},
        {"https://a.test/x/%2E%2E", "image.png"},
        {"https://a.test/x/.", "image.png"},
    };
    for (const auto &[url, name] : cases)
        EXPECT_EQ(imageFileName(QUrl(QString::fromUtf8(url))), QString::fromUtf8(name)) << url;
}

TEST(BrowserPageRules, UserAgentIsOneCappedHeaderLine)
{
    // Control characters are removed, not replaced, so the would-be second header joins the first
    // line. The literal is split after \x01 because the "e" of "end" would otherwise be read as
    // another hex digit.
    EXPECT_EQ(sanitizeUserAgent(QStringLiteral("Agent/1\r\nX-Evil: 1\t\x01"
                                               "end")),
              QStringLiteral("Agent/1X-Evil: 1end"));
    EXPECT_EQ(sanitizeUserAgent(QString(600, u'a')).size(), kMaxUserAgentLength);
    // The "; wv" mark goes, and the app's name with the given version is added at the end.
    EXPECT_EQ(brandedUserAgent(QStringLiteral("Mozilla/5.0 (Linux; wv) Chrome/1"), QStringLiteral("0.5.1")),
              QStringLiteral("Mozilla/5.0 (Linux) Chrome/1 Pellmar/0.5.1"));
}

TEST(BrowserPageRules, CookieDomainsOfAHost)
{
    EXPECT_TRUE(cookieDomainMatchesHost(QStringLiteral("a.test"), QStringLiteral("a.test")));
    EXPECT_TRUE(cookieDomainMatchesHost(QStringLiteral(".a.test"), QStringLiteral("A.test")));
    // A cookie set for a subdomain counts as belonging to the host.
    EXPECT_TRUE(cookieDomainMatchesHost(QStringLiteral("www.a.test"), QStringLiteral("a.test")));
    // "evila.test" ends with the letters of "a.test", but a match needs a dot before them.
    EXPECT_FALSE(cookieDomainMatchesHost(QStringLiteral("evila.test"), QStringLiteral("a.test")));
    EXPECT_FALSE(cookieDomainMatchesHost(QStringLiteral("b.test"), QStringLiteral("a.test")));
    EXPECT_FALSE(cookieDomainMatchesHost(QString(), QStringLiteral("a.test")));
}

TEST(BrowserPageRules, ClearDataRanges)
{
    // Choices 0, 1 and 2 reach back an hour, a day and a week in milliseconds. Choice 3 has no
    // cutoff, the same empty value that makes the store's clearHistory remove everything.
    const qint64 now = 10'000'000'000;
    EXPECT_EQ(clearDataCutoff(0, now), now - 3'600'000);
    EXPECT_EQ(clearDataCutoff(1, now), now - 86'400'000);
    EXPECT_EQ(clearDataCutoff(2, now), now - 7 * 86'400'000LL);
    EXPECT_EQ(clearDataCutoff(3, now), std::nullopt);
}

} // namespace
