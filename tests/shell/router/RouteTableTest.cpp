// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/router/RouteTable.h"

#include <gtest/gtest.h>

using namespace pm::router;

namespace {
// These builders and the ones below make the session states that the cases start from. Each row of
// the table hands a state, a path and an extra to resolve() and compares only the final location.
// The later tests skip the session and ask RouteTable::app() directly: match() finds the route for
// a path, and pageFor() turns that match into a page key, arguments or an error key. This one sets
// nothing, so it relies on a default RouteEnvironment counting as signed out.
RouteEnvironment signedOut() { return {}; }
// Profile and uid are both set, while the saved uid and token that restoring() uses keep their
// defaults. The role is passed on untouched, so a case can supply blanks, capitals or an empty
// string.
RouteEnvironment signedIn(const QString &role = QStringLiteral("user"))
{
    RouteEnvironment e;
    e.session.hasProfile = true;
    e.session.hasUid = true;
    e.session.role = role;
    return e;
}
// A session between the other two: a saved uid and a token, but no profile yet. The table expects
// "/search" to stay put here, where signedOut() ends at "/login".
RouteEnvironment restoring()
{
    RouteEnvironment e;
    e.session.hasSavedUid = true;
    e.session.hasToken = true;
    return e;
}
} // namespace

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores. An extra of {} is an invalid QVariant, meaning that
// nothing was passed along.
struct ResolveCase {
    const char *name;
    RouteEnvironment env;
    const char *location;
    QVariant extra;
    const char *expected;
};

class ResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, EndsWhereTheRedirectsAndGuardsSay)
{
    const auto &c = GetParam();
    const Resolution r = resolve(QString::fromUtf8(c.location), c.extra, c.env);
    // Compared as std::string, so the contents are compared and a failure prints readable text.
    EXPECT_EQ(r.location.toStdString(), c.expected);
}

// Takes the environment by value and returns the changed copy. The four switches are neighbouring
// bools, so a swapped pair still compiles: false, true, true, true turns off the forum alone.
static RouteEnvironment withFeatures(RouteEnvironment e, bool forum, bool announcement, bool privateChat, bool group)
{
    e.features = FeatureSwitches{forum, announcement, privateChat, group};
    return e;
}

static QVariantMap step2(QVariant requiresEmail)
{
    QVariantMap m{{"username", QStringLiteral("ann")}, {"password", QStringLiteral("pw")}};
    // An invalid QVariant leaves the key out altogether, so step2({}) tests a missing entry rather
    // than one of the wrong type. The table expects the missing entry to pass and the text "yes"
    // to go back to "/register".
    if (requiresEmail.isValid())
        m.insert("requiresEmail", requiresEmail);
    return m;
}

// Several rows differ in one detail only. With groups off, "/chat/G12" falls back to "/chat" while
// "/chat/U7" still opens. Roles are compared without regard to case or outer blanks, so " Root"
// reaches the server settings, whereas "admin" drops to "/admin" and "user" to "/account". A query
// does not stop "/about" from being public and survives in the result, but an extra segment after
// "/register/step2" does stop it. Step 3 accepts the uid 42 as a number and refuses it as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTest,
    ::testing::Values(
        ResolveCase{"publicSettings", signedOut(), "/settings", {}, "/settings"},
        ResolveCase{"publicTickets", signedOut(), "/tickets", {}, "/tickets"},
        ResolveCase{"publicAbout", signedOut(), "/about", {}, "/about"},
        ResolveCase{"publicLicenses", signedOut(), "/licenses", {}, "/licenses"},
        ResolveCase{"searchNeedsSession", signedOut(), "/search", {}, "/login"},
        ResolveCase{"chatNeedsSession", signedOut(), "/chat", {}, "/login"},
        ResolveCase{"accountNeedsSession", signedOut(), "/account", {}, "/login"},
        ResolveCase{"rootNeedsSession", signedOut(), "/", {}, "/login"},
        ResolveCase{"publicMatchIsExact", signedOut(), "/register/step2/x", {}, "/login"},
        ResolveCase{"queryIgnoredForPublic", signedOut(), "/about?x=1", {}, "/about?x=1"},
        ResolveCase{"restoringStays", restoring(), "/", {}, "/chat"},
        ResolveCase{"restoringProtected", restoring(), "/search", {}, "/search"},
        ResolveCase{"rootGoesToChat", signedIn(), "/", {}, "/chat"},
        ResolveCase{"forumOffSignedIn", withFeatures(signedIn(), false, true, true, true), "/forum/5", {}, "/chat"},
        ResolveCase{"forumOffPost", withFeatures(signedIn(), false, true, true, true), "/forum/12/post/3", {}, "/chat"},
        ResolveCase{"forumOffSignedOut", withFeatures(signedOut(), false, true, true, true), "/forum/5", {}, "/login"},
        ResolveCase{"announcementOff", withFeatures(signedIn(), true, false, true, true), "/announcement", {}, "/chat"},
        ResolveCase{"groupOff", withFeatures(signedIn(), true, true, true, false), "/chat/G12", {}, "/chat"},
        ResolveCase{
            "groupOffDirectOpens", withFeatures(signedIn(), true, true, true, false), "/chat/U7", {}, "/chat/U7"},
        ResolveCase{"privateOff", withFeatures(signedIn(), true, true, false, true), "/chat/U7", {}, "/chat"},
        ResolveCase{"adminTrailingBlank", signedIn(QStringLiteral("admin ")), "/admin", {}, "/admin"},
        ResolveCase{
            "adminCapitals", signedIn(QStringLiteral("ADMIN")), "/admin/pending-forums", {}, "/admin/pending-forums"},
        ResolveCase{"adminNotRoot", signedIn(QStringLiteral("admin")), "/admin/server-settings", {}, "/admin"},
        ResolveCase{"rootServerSettings",
                    signedIn(QStringLiteral(" Root")),
                    "/admin/server-settings",
                    {},
                    "/admin/server-settings"},
        ResolveCase{"userServerSettings", signedIn(QStringLiteral("user")), "/admin/server-settings", {}, "/account"},
        ResolveCase{"emptyRoleIsUser", signedIn(QString()), "/admin", {}, "/account"},
        ResolveCase{"step2RequiresEmailText", signedOut(), "/register/step2", step2(QStringLiteral("yes")),
                    "/register"},
        ResolveCase{"step2RequiresEmailAbsent", signedOut(), "/register/step2", step2({}), "/register/step2"},
        ResolveCase{"step2NoExtra", signedOut(), "/register/step2", {}, "/register"},
        ResolveCase{"step3Ok", signedOut(), "/register/step3",
                    QVariantMap{{"username", QStringLiteral("ann")}, {"uid", 42}}, "/register/step3"},
        ResolveCase{"step3UidText", signedOut(), "/register/step3",
                    QVariantMap{{"username", QStringLiteral("ann")}, {"uid", QStringLiteral("42")}}, "/register"}),
    [](const ::testing::TestParamInfo<ResolveCase> &info) { return std::string(info.param.name); });

// "search" sits where a forum id would, so the literal route has to win over the one with a
// parameter. The id becomes part of the page key, as in "forum-17".
TEST(RouteTableTest, ForumSearchIsNeverReadAsAForumId)
{
    auto m = RouteTable::app().match(QStringLiteral("/forum/search"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->route->screen, QStringLiteral("ForumSearchPage"));
    auto d = RouteTable::app().match(QStringLiteral("/forum/17"));
    ASSERT_TRUE(d);
    EXPECT_EQ(RouteTable::app().pageFor(*d).pageKey, QStringLiteral("forum-17"));
    // The drafts page opens the home's Create Forum dialog; nothing else does.
    for (const auto &[extra, opens] :
         {std::pair{QVariant(QVariantMap{{"openCreateDialog", true}}), true},
          std::pair{QVariant(QVariantMap{{"openCreateDialog", "yes"}}), false}, std::pair{QVariant(), false}}) {
        // The text "yes" would turn into true through QVariant::toBool(), so the false expected
        // for it shows that the entry's type is checked before it reaches the args.
        auto home = RouteTable::app().match(QStringLiteral("/forum"), extra);
        ASSERT_TRUE(home);
        EXPECT_EQ(RouteTable::app().pageFor(*home).args.value("openCreateDialog").toBool(), opens);
    }
}

// A bad argument does not make match() fail. The route is still found, and pageFor() reports the
// problem through errorKey, which routerText() turns into a message for a language code.
TEST(RouteTableTest, InvalidArgumentsShowTheirErrorPage)
{
    auto call = RouteTable::app().match(QStringLiteral("/call/abc"));
    ASSERT_TRUE(call);
    EXPECT_EQ(RouteTable::app().pageFor(*call).errorKey, QStringLiteral("invalidCall"));
    auto good = RouteTable::app().match(QStringLiteral("/call/42"));
    const PageSpec spec = RouteTable::app().pageFor(*good);
    EXPECT_TRUE(spec.errorKey.isEmpty());
    EXPECT_EQ(spec.args.value("peerUid").toLongLong(), 42);

    auto fwd = RouteTable::app().match(QStringLiteral("/forward"), QStringLiteral("not a message"));
    EXPECT_EQ(RouteTable::app().pageFor(*fwd).errorKey, QStringLiteral("forwardFailed"));
    EXPECT_EQ(routerText(QStringLiteral("invalidCall"), QStringLiteral("en")), QStringLiteral("Invalid call request"));
    EXPECT_EQ(routerText(QStringLiteral("forwardFailed"), QStringLiteral("och")), QStringLiteral("轉發未成"));
}

// Each entry of an extra is judged by itself: the uid given as text is dropped, while the username
// beside it is kept.
TEST(RouteTableTest, ExtrasAreTakenOnlyWithTheirTypes)
{
    auto devices = RouteTable::app().match(
        QStringLiteral("/session-devices"),
        QVariantMap{{"uid", QStringLiteral("7")}, {"username", QStringLiteral("bo")}});
    const PageSpec d = RouteTable::app().pageFor(*devices);
    EXPECT_FALSE(d.args.value("uid").isValid());
    EXPECT_EQ(d.args.value("username").toString(), QStringLiteral("bo"));

    // The gid comes from the path and is unaffected by the extra, whose numeric groupName is
    // dropped.
    auto group = RouteTable::app().match(QStringLiteral("/group/9"), QVariantMap{{"groupName", 5}});
    const PageSpec g = RouteTable::app().pageFor(*group);
    EXPECT_EQ(g.args.value("gid").toString(), QStringLiteral("9"));
    EXPECT_FALSE(g.args.value("groupName").isValid());

    // This route takes a bare string as its extra, not a map, and passes it on as initialUrl.
    auto browser = RouteTable::app().match(QStringLiteral("/browser"), QStringLiteral("https://a.test"));
    EXPECT_EQ(RouteTable::app().pageFor(*browser).args.value("initialUrl").toString(),
              QStringLiteral("https://a.test"));
}

TEST(RouteTableTest, PublicSetAndTabIndices)
{
    // Adding or removing a public path means changing this count.
    EXPECT_EQ(publicPaths().size(), 14);
    EXPECT_EQ(tabIndexOf(QStringLiteral("/")), 0);
    EXPECT_EQ(tabIndexOf(QStringLiteral("/chat/U1")), 1);
    EXPECT_EQ(tabIndexOf(QStringLiteral("/announcement")), 2);
    EXPECT_EQ(tabIndexOf(QStringLiteral("/account")), 4);
    EXPECT_EQ(tabIndexOf(QStringLiteral("/admin/pending-forums")), 5);
    // A prefix counts only up to a segment boundary: "/admin/pending-forums" belongs to tab 5, but
    // "/administrator" merely starts with the same letters and gets -1.
    EXPECT_EQ(tabIndexOf(QStringLiteral("/administrator")), -1);
    // The first flag wins over the second: with both set the start is "/welcome", and only without
    // the first does the second choose between "/" and "/login".
    EXPECT_EQ(initialLocation(true, true), QStringLiteral("/welcome"));
    EXPECT_EQ(initialLocation(false, true), QStringLiteral("/"));
    EXPECT_EQ(initialLocation(false, false), QStringLiteral("/login"));
}
