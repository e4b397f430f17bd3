// SPDX-License-Identifier: GPL-3.0-or-later
// The forum page (ForumDetailScreen, its real cards) over a forum of 3,000 posts, scrolled from the
// newest to the oldest offscreen, against a bare ListView of 3,000 plain Text rows in the same run.
// Goals: no frame over 16 ms, and the whole scroll within 1.5 times the bare list's. Each scroll
// reports its total, mean and longest frame.
#include "AppMain.h"
#include "BenchWait.h"
#include "FrameTiming.h"
#include "screens/forum/detail/ForumDetailState.h"
#include "views/forum/ForumPostCaches.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStringListModel>

#include <benchmark/benchmark.h>

using namespace pm;

namespace {

// The number of posts the page port returns, of rows in the bare list, and the count the page must
// list before its scroll starts. The benchmark names repeat it, so change them together.
constexpr int kPosts = 3'000;
// 3,000 rows over 600 frames pass at about five rows a frame.
constexpr int kScrollFrames = 600;
QQuickView *g_view = nullptr;

// Depends on i alone, so both lists show the same titles. Index 0 is the newest: id 3000, and
// index 2,999 is id 1, with createdAt falling by 60,000 ms a step, so ids and times sort the same
// way.
ForumPost postAt(int i)
{
    ForumPost p;
    p.id = QString::number(kPosts - i);
    p.forumId = QStringLiteral("1");
    p.authorUid = QString::number(1 + i % 7);
    p.title = QStringLiteral("Post %1 about the spring garden").arg(kPosts - i);
    p.content = QStringLiteral("A few lines of what to sow now, %1.\nAnd a second line.").arg(i);
    p.createdAt = 1'700'000'000'000 - qint64(i) * 60'000;
    p.commentCount = i % 5;
    p.lastCommentUid = QStringLiteral("2");
    p.lastCommentContent = QStringLiteral("Thanks!");
    p.lastCommentTime = QStringLiteral("1700000000");
    return p;
}

/// The whole forum in one page, answered at once; the cards' comments and profiles too.
ForumDetailPorts instantPorts()
{
    // Starts from the live ports, so a port that is not replaced below stays live.
    ForumDetailPorts p = ForumDetailPorts::live();
    p.baseUrl = []() -> QCoro::Task<QString> { co_return QStringLiteral("http://forum.bench"); };
    p.signer = [] { return std::optional<ForumSigner>(); };
    p.siteAdmin = [] { return false; };
    p.canPost = [] { return false; };
    p.forumList = [](QString) -> QCoro::Task<QList<Forum>> {
        Forum f;
        f.id = QStringLiteral("1");
        f.name = QStringLiteral("Gardeners");
        co_return QList<Forum>{f};
    };
    // The arguments are ignored, so each call returns the same 3,000 posts from the top.
    p.postList = [](QString, qint64, qint64, std::optional<qint64>) -> QCoro::Task<ForumPostPage> {
        ForumPostPage page;
        for (int i = 0; i < kPosts; ++i)
            page.posts.append(postAt(i));
        co_return page;
    };
    // Answers for exactly the uids asked. Authors are 1 to 7, from 1 + i % 7, so few distinct
    // profiles serve all the cards.
    p.profiles = [](QString, QList<qint64> uids) -> QCoro::Task<QMap<qint64, std::optional<UserProfile>>> {
        QMap<qint64, std::optional<UserProfile>> out;
        for (qint64 uid : uids) {
            UserProfile profile;
            profile.uid = QString::number(uid);
            profile.username = QStringLiteral("gardener%1").arg(uid);
            out.insert(uid, profile);
        }
        co_return out;
    };
    return p;
}

struct Scroll {
    bench::Frames frames;
    [[nodiscard]] double mean() const { return frames.count ? frames.total / frames.count : 0; }
};

// Moves the list to its end in kScrollFrames steps. A ListView estimates its height and may shift
// its origin as rows are built, so both are read again each frame and the rest is shared among the
// frames left. From y = 0 with the end at 6,000, the first step is 10; if the end then grows to
// 11,990, the next is 11,980 / 599 = 20. The last step divides by 1 and lands on the end.
Scroll scrollThrough(QQuickItem *list)
{
    Scroll s;
    for (int left = kScrollFrames; left > 0; --left) {
        const double y = list->property("contentY").toDouble();
        const double end = list->property("originY").toDouble() + list->property("contentHeight").toDouble()
            - list->height();
        const double next = y + (end - y) / left;
        s.frames.add(bench::frameAfter(g_view, [&] { list->setProperty("contentY", next); }));
    }
    return s;
}

void report(benchmark::State &state, const Scroll &s)
{
    state.counters["total_ms"] = s.frames.total;
    state.counters["mean_ms"] = s.mean();
    state.counters["longest_ms"] = s.frames.longest;
    state.counters["over_16ms"] = s.frames.over;
    state.counters["frames"] = s.frames.count;
}

// Written by the bare benchmark, which is registered first and so runs first. If a filter leaves
// it out, this stays 0 and no ratio is reported.
double g_bareTotal = 0;

void BM_BareListOf3000Rows(benchmark::State &state)
{
    QStringList titles;
    for (int i = 0; i < kPosts; ++i)
        titles << postAt(i).title;
    QStringListModel model(titles);
    Scroll s;
    for (auto _ : state) {
        QQuickItem *bare = bench::mount(g_view, R"(
import QtQuick
ListView {
    objectName: "bareList"
    delegate: Text { required property string display; width: ListView.view.width; padding: 8; text: display }
})",
                                        QUrl(QStringLiteral("qrc:/pm_bench/BareForumList.qml")));
        // The model gives its strings under the display role, which the delegate requires. It is
        // declared before the loop, so it outlives the list deleted below.
        bare->setProperty("model", QVariant::fromValue(&model));
        // The condition is never true, so this waits out its whole limit and keeps the start-up
        // work out of the timed frames.
        bench::spinUntil([] { return false; }, 200);
        s = scrollThrough(bare);
        delete bare;
    }
    g_bareTotal = s.frames.total;
    report(state, s);
}
// The benchmark's own time also holds the mounting and the waits, so read the counters for the
// scroll itself.
BENCHMARK(BM_BareListOf3000Rows)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ForumPageOf3000Posts(benchmark::State &state)
{
    // Set before the mount, so that the screen finds these ports when it is built.
    ForumDetailState::setDefaultPortsForTests(instantPorts());
    ForumPostCachePorts caches;
    caches.fetchComments = [](qint64, qint64) -> QCoro::Task<std::optional<QList<ForumComment>>> {
        co_return QList<ForumComment>{};
    };
    caches.fetchProfile = [](qint64 uid) -> QCoro::Task<std::optional<UserProfile>> {
        UserProfile profile;
        profile.uid = QString::number(uid);
        profile.username = QStringLiteral("gardener%1").arg(uid);
        co_return profile;
    };
    ForumPostCaches::instance().setPortsForTests(std::move(caches));
    Scroll s;
    for (auto _ : state) {
        QQuickItem *root = bench::mount(g_view, R"(
import QtQuick
import Pellmar
import Pellmar.views
import Pellmar.screens.forum
ThemeScope { ForumDetailScreen { anchors.fill: parent; args: ({ forumId: "1" }) } })",
                                        QUrl(QStringLiteral("qrc:/pm_bench/ForumPage.qml")));
        if (!root) {
            state.SkipWithError("the forum page did not build");
            return;
        }
        auto *list = root->findChild<QQuickItem *>(QStringLiteral("forumPostList"));
        // The posts arrive through coroutines after the mount. The null test comes first because
        // the lambda runs even when no list was found.
        bench::spinUntil([&] { return list && list->property("count").toInt() == kPosts; }, 20'000);
        bench::spinUntil([] { return false; }, 200);
        s = scrollThrough(list);
        delete root;
    }
    ForumDetailState::setDefaultPortsForTests(std::nullopt);
    report(state, s);
    if (g_bareTotal > 0)
        state.counters["x_bare_total"] = s.frames.total / g_bareTotal;
}
BENCHMARK(BM_ForumPageOf3000Posts)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return pm::bench::runViewBenchmarks(argc, argv, g_view); }
