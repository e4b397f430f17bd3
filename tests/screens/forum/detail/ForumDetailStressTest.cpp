// SPDX-License-Identifier: GPL-3.0-or-later
// Random runs of change notices, paging, filter changes and forum switches against a server whose
// replies come back after random delays on the fake clock. After every step no post shows twice
// or from another forum and the pinned post shows once; once a page is gone, nothing of it stays
// scheduled. PM_FORUM_RUNS sets the number of runs (1000 by default).
#include "AwaitTask.h"
#include "TestApp.h"
#include "TimerListing.h"
#include "core/Detached.h"
#include "screens/forum/detail/ForumDetailState.h"
#include "services/forums/ForumChangeNotifier.h"
#include "views/forum/ForumViewSupport.h"

#include <QRandomGenerator>
#include <QSet>

#include <memory>

using namespace pm;
using namespace pm::test;

namespace {

// Puts a ForumDetailState through random actions and compares its lists with what a simulated
// server can have sent. World is that server: it makes up posts and pages from the pid alone, and
// ports() wraps it in coroutines that sleep on the fake clock before they answer, so replies
// overlap and can arrive out of order. After each action the clock moves a little and
// expectConsistent() looks at the page. TimerListingClock sits in front of the fixture's clock to
// list the timers left behind when a page is destroyed.
constexpr qint64 kPosts = 75; // more than two pages

/// Two forums whose pids overlap, so a post of the wrong forum would pass an id check.
struct World {
    // The one source of chance for actions, delays and failed requests alike, so seeding it fixes
    // a whole run. An extra draw anywhere shifts all that follow in the run.
    QRandomGenerator rng;
    qint64 pinned[3] = {0, 0, 0}; // by fid; 0: none
    qint64 maxDelay = 400;

    // From 0 to 399 ms, as the upper bound is exclusive.
    qint64 delay() { return qint64(rng.bounded(int(maxDelay))); }
    ForumPost post(qint64 fid, qint64 pid) const
    {
        ForumPost p;
        p.id = QString::number(pid);
        p.forumId = QString::number(fid);
        // Authors go round 1, 2, 3, and uid 1 is the signed-in user, so a third of the posts are
        // their own: pid 3, 6, 9. Every fourth post has an attachment. Both filters thus have
        // something to keep and something to drop.
        p.authorUid = QString::number(pid % 3 + 1);
        p.title = QStringLiteral("f%1p%2").arg(fid).arg(pid);
        p.createdAt = pid * 1000;
        if (pid % 4 == 0)
            p.attachments.append(FileAttachmentInfo{});
        return p;
    }
    // Newest first, starting below before. With a limit of 30, before 46 gives 45 down to 16 and
    // hasMore, because pid 15 is still there when the page is full. Before 31 gives 30 down to 1
    // without hasMore, as the loop runs out first.
    ForumPostPage page(qint64 fid, qint64 limit, std::optional<qint64> before) const
    {
        ForumPostPage out;
        // Sent with each page, also when the pinned post itself lies on another one.
        out.pinnedPid = pinned[fid] ? std::optional<qint64>(pinned[fid]) : std::nullopt;
        for (qint64 pid = before ? *before - 1 : kPosts; pid >= 1; --pid) {
            if (qint64(out.posts.size()) == limit) {
                out.hasMore = true;
                break;
            }
            ForumPost p = post(fid, pid);
            // The pinned post also comes in its normal place in the list, so the page has to keep
            // it from showing a second time.
            if (pid == pinned[fid])
                p = p.copyAsPinned();
            out.posts.append(p);
        }
        // Left unset on an empty page, as with before 1.
        if (!out.posts.isEmpty())
            out.nextBeforePid = out.posts.last().id.toLongLong();
        return out;
    }
};

class ForumDetailStressTest : public AppTest {
protected:
    bool registerPlugins() const override
    {
        // The override is const but has to store the wrapper, hence the cast; the fixture object
        // itself is not const. Timers started from here on go through the wrapper.
        auto *self = const_cast<ForumDetailStressTest *>(this);
        self->timers = std::make_unique<TimerListingClock>(self->clock());
        Clock::setCurrent(self->timers.get());
        return AppTest::registerPlugins();
    }
    void TearDown() override
    {
        // The base class comes first, while the wrapper still exists: the current clock was set to
        // a plain pointer to it.
        AppTest::TearDown();
        timers.reset();
    }

    ForumDetailPorts ports()
    {
        ForumDetailPorts p;
        // World belongs to the fixture, so it outlives the pages that ask it.
        World *w = &world;
        p.baseUrl = []() -> QCoro::Task<QString> { co_return QStringLiteral("http://forum.test"); };
        p.signer = [] { return std::optional<ForumSigner>(ForumSigner(1, QStringLiteral("pw"))); };
        p.siteAdmin = [] { return false; };
        p.canPost = [] { return true; };
        p.forumList = [w](QString) -> QCoro::Task<QList<Forum>> {
            co_await sleepFor(w->delay());
            QList<Forum> forums;
            for (const char *id : {"1", "2"}) {
                Forum f;
                f.id = QString::fromLatin1(id);
                f.name = QStringLiteral("Forum ") + f.id;
                forums.append(f);
            }
            co_return forums;
        };
        p.postList = [w](QString, qint64 fid, qint64 limit,
                         std::optional<qint64> before) -> QCoro::Task<ForumPostPage> {
            co_await sleepFor(w->delay());
            // One list request in twenty fails, and only after its delay, so an error can also
            // arrive when the page has moved on.
            if (w->rng.bounded(20) == 0)
                throw std::runtime_error("getPostList: HTTP 500");
            co_return w->page(fid, limit, before);
        };
        // Built by post() directly, so it comes without the pinned mark even when pid is the
        // pinned one.
        p.post = [w](QString, qint64 fid, qint64 pid) -> QCoro::Task<std::optional<ForumPost>> {
            co_await sleepFor(w->delay());
            co_return std::optional<ForumPost>(w->post(fid, pid));
        };
        p.memberships = [w](qint64, QString) -> QCoro::Task<QList<ForumMembership>> {
            co_await sleepFor(w->delay());
            co_return QList<ForumMembership>{{1, 0}};
        };
        p.members = [w](qint64, QString, qint64 fid) -> QCoro::Task<QList<ForumMember>> {
            co_await sleepFor(w->delay());
            ForumMember me;
            me.forumId = QString::number(fid);
            me.accountUid = QStringLiteral("1");
            co_return QList<ForumMember>{me};
        };
        p.profiles = [w](QString, QList<qint64> uids) -> QCoro::Task<QMap<qint64, std::optional<UserProfile>>> {
            // The longest wait is 399 * 4 = 1596 ms.
            co_await sleepFor(w->delay() * 4); // past the 900 ms the first display waits, at times
            QMap<qint64, std::optional<UserProfile>> out;
            for (qint64 uid : uids) {
                UserProfile profile;
                profile.uid = QString::number(uid);
                profile.username = QStringLiteral("u");
                out.insert(uid, profile);
            }
            co_return out;
        };
        p.snackbar = [](QString) {};
        p.splitLayout = [](double) { return false; };
        return p;
    }

    /// What the page shows is one forum's, each post once.
    static void expectConsistent(const ForumDetailState &state, const QString &where)
    {
        // One set for both lists: a pinned post that also stands among the ordinary ones counts as
        // shown twice. The ids alone could not reveal a post of the other forum, since both use
        // pids 1 to 75, so forumId is compared as well.
        QSet<QString> seen;
        for (const QList<ForumPost> *list : {&state.pinned(), &state.allPosts()}) {
            for (const ForumPost &p : *list) {
                EXPECT_EQ(p.forumId, state.forumId()) << qPrintable(where);
                EXPECT_FALSE(seen.contains(p.id)) << qPrintable(where) << " post " << qPrintable(p.id) << " twice";
                seen.insert(p.id);
            }
        }
        EXPECT_LE(state.pinned().size(), 1) << qPrintable(where);
        for (const ForumPost &p : state.allPosts())
            EXPECT_FALSE(p.isPinned) << qPrintable(where);
    }

    World world;
    std::unique_ptr<TimerListingClock> timers;
};

} // namespace

TEST_F(ForumDetailStressTest, NoPostShowsTwiceOrFromAnotherForumAndNothingOutlivesItsPage)
{
    // An unset variable or one that is not a number reads as 0 and gives the default, as does a
    // negative one.
    const int runs = qEnvironmentVariableIntValue("PM_FORUM_RUNS") > 0 ? qEnvironmentVariableIntValue("PM_FORUM_RUNS")
                                                                       : 1000;
    // Stops at the first run that fails. Its number is the seed and appears in the messages.
    for (int run = 0; run < runs && !HasFailure(); ++run) {
        world.rng.seed(quint32(run));
        // Forum 1 has no pinned post in about a third of the runs and forum 2 in about half;
        // otherwise it is any pid from 1 to 75.
        world.pinned[1] = world.rng.bounded(3) == 0 ? 0 : world.rng.bounded(1, int(kPosts) + 1);
        world.pinned[2] = world.rng.bounded(2) == 0 ? 0 : world.rng.bounded(1, int(kPosts) + 1);
        // Created after seeding, because its requests draw their delays from the generator.
        auto state = std::make_unique<ForumDetailState>(ports());
        state->setForumId(QStringLiteral("1"));
        const int steps = 10 + world.rng.bounded(20);
        for (int step = 0; step < steps; ++step) {
            switch (world.rng.bounded(7)) {
            case 0: ForumChangeNotifier::instance().notifyChanged(); break;
            case 1: state->scrolled(1000, 1000); break;
            case 2: state->retryLoadMore(); break;
            case 3:
                state->setAttachmentFilter(world.rng.bounded(3));
                state->setMineFilter(world.rng.bounded(3));
                break;
            case 4: state->setForumId(world.rng.bounded(2) ? QStringLiteral("1") : QStringLiteral("2")); break;
            // Here 0 is possible and unpins. The page is not told; it can find out only from a
            // later reply.
            case 5: world.pinned[1] = world.rng.bounded(int(kPosts) + 1); break; // the server pins another
            default: state->reload(world.rng.bounded(2) == 0); break;
            }
            // At most 499 ms, often less than the replies need, so the next action meets requests
            // still under way.
            advance(world.rng.bounded(500));
            expectConsistent(*state, QStringLiteral("run %1 step %2").arg(run).arg(step));
            // The list shows exactly the filtered posts, each once.
            const QList<ForumPost> filtered = filterForumPosts(state->allPosts(), state->attachmentFilter(),
                                                               state->mineFilter(), 1);
            // Compares whole lists, so the order counts as well as the content. The 1 passed to
            // the filter is the signer's uid.
            EXPECT_EQ(state->postRows().rows(), filtered) << run << "/" << step;
        }
        // Well beyond the longest single delay of 1596 ms, which leaves room for requests that
        // follow one another.
        advance(5'000); // everything on its way arrives
        expectConsistent(*state, QStringLiteral("run %1 settled").arg(run));
        // Closing the page: what it scheduled goes with it, and late answers touch nothing.
        const QStringList before = timers->orphaned();
        // Gives the page new work just before it is destroyed, so that there can be something to
        // leave behind.
        ForumChangeNotifier::instance().notifyChanged();
        state.reset();
        // Compared with the list taken before closing, so only timers the page itself left would
        // make a difference.
        EXPECT_EQ(timers->orphaned(), before) << run;
        // Lets replies that were still sleeping wake up with the page gone, before the next run
        // seeds the generator again.
        advance(5'000);
    }
}
