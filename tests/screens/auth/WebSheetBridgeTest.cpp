// SPDX-License-Identifier: GPL-3.0-or-later
// The sheets' host bridge, the sign-in page's navigation rules and the captcha's hand-back,
// without a web engine.
#include "screens/auth/external/WebSheetBridge.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pm;

namespace {

// Drives the bridge and the state objects of the two sheets by direct calls and reads the outcome
// from getters and from signals caught by QSignalSpy. A bridge call has to pass two filters, the
// handler's name and the caller's origin, before handlerCalled is emitted. The sign-in page's
// state decides on navigations, remembers a refused address and compares the current address with
// the allowed ones. Tickets and captcha tokens follow one rule: unusable values are dropped, and
// the first usable one is signalled once.
TEST(WebHostBridge, CountsOnlyItsHandlersFromItsOwnOrigin)
{
    WebHostBridge bridge;
    // A whole address is passed, with path and query, yet the rows below match on scheme, host and
    // port alone.
    bridge.setAllowedOrigin(QUrl(QStringLiteral("https://auth.example.com/authorize?x=1")));
    bridge.setHandlers({QStringLiteral("pellmarAuthDone")});
    QSignalSpy calls(&bridge, &WebHostBridge::handlerCalled);
    struct Case {
        const char *name;
        const char *origin;
        bool counts;
    };
    // Port 443 is the default of https, so naming it changes nothing, while 8443 is another
    // origin. The row ending in evil.net begins with the allowed text, so a prefix comparison
    // would wrongly accept it.
    const Case cases[] = {
        {"pellmarAuthDone", "https://auth.example.com", true},
        {"pellmarAuthDone", "https://auth.example.com:443", true},
        {"pellmarAuthDone", "HTTPS://AUTH.example.com", true},
        {"pellmarAuthDone", "http://auth.example.com", false},
        {"pellmarAuthDone", "https://auth.example.com:8443", false},
        {"pellmarAuthDone", "https://evil.example.com", false},
        {"pellmarAuthDone", "https://auth.example.com.evil.net", false},
        {"pellmarAuthDone", "null", false},
        {"pellmarAuthDone", "", false},
        {"captchaDone", "https://auth.example.com", false},
    };
    for (const Case &c : cases) {
        // The spy keeps adding up, so it is emptied to let each row expect exactly 1 or 0.
        calls.clear();
        bridge.call(QString::fromLatin1(c.name), QStringLiteral("x"), QString::fromLatin1(c.origin));
        EXPECT_EQ(calls.size(), c.counts ? 1 : 0) << c.name << " from " << c.origin;
    }
}

TEST(ExternalAuthPage, NavigationRulesAndTheBanner)
{
    ExternalAuthPageState page;
    page.setUrl(QUrl(QStringLiteral("https://auth.example.com/authorize")));
    // The capitals matter: github.com must still count as allowed further down.
    page.setAllowedHosts({QStringLiteral("GitHub.com")});
    // An empty address passes even in the main frame.
    EXPECT_TRUE(page.allowNavigation(QUrl(), true));
    // A subframe that loads a non-web address is cancelled without a banner.
    EXPECT_FALSE(page.allowNavigation(QUrl(QStringLiteral("javascript:alert(1)")), false));
    EXPECT_TRUE(page.blockedUrl().isEmpty());
    EXPECT_TRUE(page.allowNavigation(QUrl(QStringLiteral("https://ads.example.net/frame")), false));
    // A custom-scheme address of the main frame is refused and named; the next web navigation hides it.
    EXPECT_FALSE(page.allowNavigation(QUrl(QStringLiteral("myapp://callback?t=1")), true));
    EXPECT_EQ(page.blockedUrl(), QStringLiteral("myapp://callback?t=1"));
    EXPECT_TRUE(page.allowNavigation(QUrl(QStringLiteral("https://login.github.com/x")), true));
    EXPECT_TRUE(page.blockedUrl().isEmpty());
    // Web navigations away from the allowed domains stay allowed, but the header shows where.
    EXPECT_TRUE(page.allowNavigation(QUrl(QStringLiteral("https://elsewhere.test/")), true));
    page.setCurrentUrl(QUrl(QStringLiteral("https://elsewhere.test/")));
    EXPECT_EQ(page.shownHost(), QStringLiteral("elsewhere.test"));
    EXPECT_TRUE(page.outsideAllowed());
    page.setCurrentUrl(QUrl(QStringLiteral("https://github.com/login")));
    EXPECT_FALSE(page.outsideAllowed());
    // This host is not in the allowed list; it counts as allowed because the page itself was
    // opened there.
    page.setCurrentUrl(QUrl(QStringLiteral("https://auth.example.com:443/next")));
    EXPECT_FALSE(page.outsideAllowed());
    EXPECT_TRUE(page.isSameOrigin(QUrl(QStringLiteral("https://auth.example.com:443/other"))));
    EXPECT_FALSE(page.isSameOrigin(QUrl(QStringLiteral("http://auth.example.com/"))));
}

TEST(ExternalAuthPage, OnlyAnObjectWithANonEmptyTicketClosesThePageOnce)
{
    ExternalAuthPageState page;
    QSignalSpy tickets(&page, &ExternalAuthPageState::ticketReceived);
    // The message must be a map whose ticket is a non-empty text. The number 7 is refused and not
    // turned into "7".
    for (const QVariant &junk : {QVariant(QStringLiteral("tk")), QVariant(42), QVariant(),
                                 QVariant(QVariantMap{{QStringLiteral("ticket"), QString()}}),
                                 QVariant(QVariantMap{{QStringLiteral("ticket"), 7}})})
        page.onTicketMessage(junk);
    EXPECT_EQ(tickets.size(), 0);
    page.onTicketMessage(QVariantMap{{QStringLiteral("ticket"), QStringLiteral("tk")}, {QStringLiteral("state"), 3}});
    page.onTicketMessage(QVariantMap{{QStringLiteral("ticket"), QStringLiteral("second")}});
    ASSERT_EQ(tickets.size(), 1);
    EXPECT_EQ(tickets[0][0].toString(), QStringLiteral("tk"));
    EXPECT_FALSE(tickets[0][1].isValid()); // a state that is not a text is none
}

TEST(CaptchaSheet, TheFirstNonEmptyTokenWins)
{
    CaptchaSheetState sheet;
    QSignalSpy tokens(&sheet, &CaptchaSheetState::tokenReceived);
    sheet.onCaptchaDone(QVariant());
    // This QVariant is valid although it holds a null, so testing isValid() alone would let it
    // through.
    sheet.onCaptchaDone(QVariant::fromValue(nullptr));
    sheet.onCaptchaDone(QString());
    sheet.onCaptchaDone(QStringLiteral("first"));
    sheet.onCaptchaDone(QStringLiteral("second"));
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_EQ(tokens[0][0].toString(), QStringLiteral("first"));
    // A load error is still recorded after a token has been handed over.
    sheet.setMainFrameLoadFailed(QStringLiteral("net::ERR_CONNECTION_REFUSED"));
    EXPECT_EQ(sheet.errorText(), QStringLiteral("net::ERR_CONNECTION_REFUSED"));
}

} // namespace
