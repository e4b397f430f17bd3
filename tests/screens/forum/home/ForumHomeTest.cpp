// SPDX-License-Identifier: GPL-3.0-or-later
// The forum home against the fake server: the two tabs for a guest and a member, the chip strip,
// the reload on a return to "/forum", and the Create Forum dialog with its draft and request id.
#include "../detail/ForumDetailFixture.h"
#include "AwaitTask.h"
#include "endpoints/ForumEndpoints.h"
#include "screens/forum/home/ForumHomeState.h"

#include <QJsonObject>

using namespace pm;
using namespace pm::test;

namespace {

// Runs the forum home's state object without a page against the fake server. ports() starts from
// the live ports and replaces the address, the signer, the draft storage and the snackbar, so that
// drafts and messages land in the fixture's members. Tests that need a member set signedIn before
// they call ports(), and open() returns once the first load has ended. The replaced ports point
// back into the fixture, so a state must not outlive its test.
class ForumHomeTest : public SocialApiTest {
protected:
    ForumHomePorts ports()
    {
        ForumHomePorts p = ForumHomePorts::live();
        p.baseUrl = answeringBase(base());
        p.signer = signerFor(signedIn, kPassword);
        // Reads the fixture's member in place of the real draft store, so a test can look at the
        // draft directly; an empty optional means there is none.
        p.loadDraft = [this]() -> QCoro::Task<std::optional<QJsonObject>> {
            const std::optional<QJsonObject> kept = draft;
            co_return kept;
        };
        p.saveDraft = [this](QJsonObject d) -> QCoro::Task<void> {
            draft = d;
            // The bare co_return is what makes this lambda a coroutine and gives its caller a Task
            // to await.
            co_return;
        };
        p.deleteDraft = [this]() -> QCoro::Task<void> {
            draft.reset();
            co_return;
        };
        p.snackbar = [this](QString text) { toasts.append(text); };
        return p;
    }
    std::unique_ptr<ForumHomeState> open(ForumHomePorts p)
    {
        // Creating the state is enough to start the first load. The wait uses EXPECT, since a
        // function that returns a value cannot use ASSERT.
        auto state = std::make_unique<ForumHomeState>(std::move(p));
        EXPECT_TRUE(waitUntil([&] { return !state->loading(); }, 15'000));
        return state;
    }
    [[nodiscard]] int calls(const QString &path) const { return int(server->requestsTo(path).size()); }
    // Keeps the order of the rows, so comparing the result checks the order as well as the
    // content.
    static QStringList names(const ForumListModel &model)
    {
        QStringList out;
        for (const Forum &f : model.rows())
            out << f.name;
        return out;
    }

    // Zero stands for a guest.
    qint64 signedIn = 0;
    std::optional<QJsonObject> draft;
    QStringList toasts;
};

} // namespace

TEST_F(ForumHomeTest, AGuestSeesEveryForumUnderExploreAndAMemberHisOwnUnderJoined)
{
    const qint64 cats = fake::addForum(*server, bob, QStringLiteral("Cats"));
    fake::addForum(*server, bob, QStringLiteral("Dogs"));
    const qint64 birds = fake::addForum(*server, bob, QStringLiteral("Birds"));
    auto guest = open(ports());
    EXPECT_FALSE(guest->signedIn());
    EXPECT_EQ(names(guest->exploreRows()), (QStringList{"Cats", "Dogs", "Birds"}));
    EXPECT_TRUE(names(guest->joinedRows()).isEmpty());
    // A guest has no memberships, so the server is not even asked for them.
    EXPECT_EQ(calls(QStringLiteral("/forum/my_memberships")), 0);
    EXPECT_TRUE(guest->showChips()) << "three forums, none joined: the explore list";

    // Role 0 is enough to count as joined. Cats and Birds then move from the explore list to the
    // joined one, which leaves only Dogs to explore.
    fake::setForumRole(*server, cats, alice, 0);
    fake::setForumRole(*server, birds, alice, 0);
    signedIn = alice;
    auto member = open(ports());
    EXPECT_EQ(names(member->joinedRows()), (QStringList{"Cats", "Birds"}));
    EXPECT_EQ(names(member->exploreRows()), QStringList{"Dogs"});
    EXPECT_FALSE(member->showChips()) << "two joined forums";
}

TEST_F(ForumHomeTest, ReturningToTheForumHomeReloadsItOnce)
{
    fake::addForum(*server, bob, QStringLiteral("Cats"));
    router::AppRouter router(false, true, [] {
        router::RouteEnvironment env;
        env.session.hasUid = env.session.hasProfile = true;
        return env;
    });
    router.go(QStringLiteral("/forum"));
    auto state = open(ports());
    state->setRouter(&router);
    // Read after the router is attached, so that only loads caused by the navigation below are
    // counted.
    const int loads = state->loads();
    router.push(QStringLiteral("/forum/search"));
    router.push(QStringLiteral("/forum/1"));
    EXPECT_EQ(state->loads(), loads) << "between two places that are not the home";
    // The first pop leads from the forum to the search page and reloads nothing; the second one
    // reaches "/forum" and causes the single extra load.
    router.pop();
    router.pop();
    EXPECT_EQ(router.location(), QStringLiteral("/forum"));
    EXPECT_EQ(state->loads(), loads + 1);
    // The location stays "/forum", so this is not a return and must not load again.
    router.refresh();
    EXPECT_EQ(state->loads(), loads + 1);
}

TEST_F(ForumHomeTest, TheCreateDialogKeepsItsDraftAndEveryPublishOfItAsksForTheSameForum)
{
    signedIn = alice;
    // Captured by reference below, so it is declared before the state that ends up holding the
    // port and outlives it.
    bool failNext = true;
    ForumHomePorts p = ports();
    // The real call is copied before its port is replaced; the replacement sends through this
    // copy.
    auto live = p.createForum;
    p.createForum = [&failNext, live](qint64 uid, QString pw, QString name, QString intro,
                                      QString requestId) -> QCoro::Task<bool> {
        const bool sent = co_await live(uid, pw, name, intro, requestId);
        // The first request does reach the server, but the state is told that it failed. Later
        // answers pass unchanged.
        const bool answer = sent && !failNext; // the first reply is lost on its way back
        failNext = false;
        co_return answer;
    };
    // A fixed clock makes the request id predictable: user 7 would get "7-1700000000123456".
    p.nowUs = [] { return qint64(1'700'000'000'123'456); };
    auto state = open(std::move(p));

    QStringList opened;
    QObject::connect(state.get(), &ForumHomeState::createDialogReady,
                     [&](const QString &name, const QString &intro) { opened << name + u'|' + intro; });
    int finished = 0;
    QObject::connect(state.get(), &ForumHomeState::createFinished, [&] { ++finished; });

    // Typed, cancelled (nothing to do: the draft stays), opened again: the same texts.
    ASSERT_TRUE(awaitVoid(state->openCreateDialogNow()));
    // Kept exactly as typed, blanks included: the second opening reports "Gardening " and two
    // spaces, where the first reported two empty texts.
    state->keepDraft(QStringLiteral("Gardening "), QStringLiteral("  "));
    ASSERT_TRUE(awaitVoid(state->openCreateDialogNow()));
    EXPECT_EQ(opened, (QStringList{"|", "Gardening |  "}));
    EXPECT_EQ(state->requestId(), QStringLiteral("%1-1700000000123456").arg(alice));

    // A blank name is refused without a request.
    state->publish(QStringLiteral("  "), QString());
    // Checked right after the call with no wait between, so the refusal has to happen at once.
    EXPECT_EQ(state->createNameError(), QStringLiteral("Please enter a title"));
    EXPECT_EQ(calls(QStringLiteral("/forum/create_forum")), 0);

    ASSERT_TRUE(awaitVoid(state->publishNow(QStringLiteral("Gardening"), QString())));
    // Taken out of the list, so that the success message checked later cannot be mistaken for this
    // one.
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Failed to create forum"));
    EXPECT_EQ(finished, 0) << "the dialog stays open";
    EXPECT_TRUE(draft.has_value());
    // The retry starts from the draft that the failure left in place; only this success closes the
    // dialog and deletes the draft.
    ASSERT_TRUE(awaitVoid(state->publishNow(QStringLiteral("Gardening"), QString())));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(toasts.last(), QStringLiteral("Forum submitted for review"));
    EXPECT_FALSE(draft.has_value());

    const auto sent = server->requestsTo(QStringLiteral("/forum/create_forum"));
    ASSERT_EQ(sent.size(), 2);
    // The same id in both requests lets the server recognise the second as a repeat, so its queue
    // holds one forum although it received two requests.
    EXPECT_EQ((*sent[0].inner)["request_id"], (*sent[1].inner)["request_id"]);
    EXPECT_EQ((*sent[0].inner)["introduction"], "") << "a blank description is sent empty";
    EXPECT_EQ(fake::queuedForumRequests(*server).size(), 1) << "one forum per request id";
}
