// SPDX-License-Identifier: GPL-3.0-or-later
// The forum search: the debounce, a blank query, the two sections, a failure that keeps the
// results, and a late answer of an older query that must not replace the newer one.
#include "../detail/ForumDetailFixture.h"
#include "AwaitTask.h"
#include "core/JsonType.h"
#include "endpoints/ForumEndpoints.h"
#include "screens/forum/search/ForumSearchState.h"

using namespace pm;
using namespace pm::test;

namespace {

class ForumSearchTest : public SocialApiTest {
protected:
    // Keeps the live search and redirects only its base address to the fake server. The second
    // test replaces the search as well.
    ForumSearchPorts ports()
    {
        ForumSearchPorts p = ForumSearchPorts::live();
        p.baseUrl = answeringBase(base());
        return p;
    }
    [[nodiscard]] int searches() const { return int(server->requestsTo(QStringLiteral("/forum/search")).size()); }
    // Reads one field from every row as text. A missing key gives an empty string, so the result
    // keeps one entry per row, and a boolean reads as "true" or "false".
    static QStringList column(const QVariantList &rows, const char *key)
    {
        QStringList out;
        for (const QVariant &r : rows)
            out << r.toMap().value(QString::fromLatin1(key)).toString();
        return out;
    }
};

} // namespace

TEST_F(ForumSearchTest, QuickKeysGiveOneRequestAfterThePauseAndABlankFieldClearsWithoutOne)
{
    const qint64 fid = fake::addForum(*server, bob, QStringLiteral("Cats"), QStringLiteral("Meow"));
    fake::addForumPost(*server, fid, bob, QStringLiteral("Cat food"), QStringLiteral("line one\nline two"));
    fake::addForum(*server, bob, QStringLiteral("Dogs"));
    ForumSearchState state(ports());
    // Each key restarts the pause. After the loop 100 ms have passed since "Cat"; 249 more make
    // 349 and nothing is sent, and the last one completes 350. A pause counted from the first key
    // would have ended long before.
    for (const char *typed : {"C", "Ca", "Cat"}) {
        state.setQuery(QString::fromLatin1(typed));
        advance(100);
    }
    EXPECT_EQ(searches(), 0);
    advance(249);
    EXPECT_EQ(searches(), 0);
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return !state.forums().isEmpty(); }, 15'000));
    ASSERT_EQ(searches(), 1);
    EXPECT_EQ(server->requestsTo(QStringLiteral("/forum/search")).first().request.query.queryItemValue("query"),
              QStringLiteral("Cat"));
    EXPECT_EQ(column(state.forums(), "forum_name"), QStringList{"Cats"});
    EXPECT_EQ(column(state.forums(), "introduction"), QStringList{"Meow"});
    EXPECT_EQ(column(state.posts(), "title"), QStringList{"Cat food"});
    // The line break in the stored content is shown as a blank.
    EXPECT_EQ(column(state.posts(), "content"), QStringList{"line one line two"});
    EXPECT_EQ(column(state.posts(), "fid"), QStringList{QString::number(fid)});
    EXPECT_FALSE(state.loading());
    // The page's one list: the forums, then the posts, each section opened by its first row.
    EXPECT_EQ(column(state.results(), "kind"), (QStringList{"forum", "post"}));
    EXPECT_EQ(column(state.results(), "first"), (QStringList{"true", "true"}));

    // Blanks are an empty field: the lists clear at once, nothing is sent.
    state.setQuery(QStringLiteral("   "));
    // Lets a full pause go by, so that a search wrongly scheduled for the blanks would show up in
    // the count.
    advance(350);
    EXPECT_TRUE(state.forums().isEmpty());
    EXPECT_TRUE(state.posts().isEmpty());
    EXPECT_EQ(searches(), 1);
}

TEST_F(ForumSearchTest, OnlyTheNewestQueryIsShownAndAFailureKeepsWhatWasThere)
{
    struct Pending {
        QString query;
        qint64 delayMs;
        bool fail;
    };
    QHash<QString, Pending> plan;
    ForumSearchPorts p = ports();
    // The plan is held by reference, so the entries added below are seen. Each call copies its
    // entry before it sleeps.
    p.search = [&plan](QString, QString query) -> QCoro::Task<Json> {
        const Pending how = plan.value(query);
        co_await sleepFor(how.delayMs);
        if (how.fail)
            throw std::runtime_error("Forum search failed");
        // The bare 5 is no map and has to be skipped without losing the entry before it.
        co_return Json{{"forums", Json::array({Json{{"fid", 1}, {"forum_name", query.toStdString()}}, Json(5)})}};
    };
    plan.insert(QStringLiteral("old"), {QStringLiteral("old"), 2'000, false});
    plan.insert(QStringLiteral("new"), {QStringLiteral("new"), 100, false});
    plan.insert(QStringLiteral("bad"), {QStringLiteral("bad"), 100, true});
    ForumSearchState state(p);
    state.setQuery(QStringLiteral("old"));
    advance(350); // "old" is on its way, slowly
    state.setQuery(QStringLiteral("new"));
    // "old" is sent at 350 ms and due at 2350. "new" is typed at 350, sent at 700 and answered at
    // 800, so it overtakes the older search.
    advance(350 + 100);
    ASSERT_TRUE(waitUntil([&] { return column(state.forums(), "forum_name") == QStringList{"new"}; }));
    EXPECT_TRUE(state.loading()) << "the old one still runs";
    advance(2'000);
    ASSERT_TRUE(waitUntil([&] { return !state.loading(); }));
    EXPECT_EQ(column(state.forums(), "forum_name"), QStringList{"new"}) << "the late answer is dropped";
    EXPECT_EQ(state.forums().size(), 1) << "entries that are no maps are skipped";

    state.setQuery(QStringLiteral("bad"));
    advance(350 + 100);
    // The failed search still ends the loading state, while the list from "new" stays.
    ASSERT_TRUE(waitUntil([&] { return !state.loading(); }));
    EXPECT_EQ(column(state.forums(), "forum_name"), QStringList{"new"});
}
